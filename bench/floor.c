/* The floor of a run: the least a process does to leave the same result as a
 * run of halmor over one benchmark case. It reads its standard input to the
 * end, opens and reads the two data files, creates every file the run leaves
 * with its final bytes (open, write, close), writes the console bytes to
 * standard output, the diagnostic line (if the run ends with one) to standard
 * error, and exits with the run's status.
 *
 * The bytes come from a header made by bench/embed.sh from the case's expected
 * outputs, given with -include when compiling:
 *
 *   cc -O2 -static -include case.h floor.c -o floor
 *
 * The header defines floor_console, floor_diagnostic (each with a _size),
 * floor_status, and floor_files[] / floor_file_count.
 */
#include <fcntl.h>
#include <stddef.h>
#include <unistd.h>

#ifndef FLOOR_CASE
#error "compile with -include <case header> made by bench/embed.sh"
#endif

static char scratch[1 << 16];

static void drain(int fd) {
    while (read(fd, scratch, sizeof scratch) > 0) {
    }
}

static int write_all(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w <= 0) return -1;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

int main(void) {
    static const char* const data_files[] = {"KESTOBAN.QVN", "GAS.STO"};
    int failed = 0;

    drain(0);
    for (size_t i = 0; i < sizeof data_files / sizeof data_files[0]; ++i) {
        const int fd = open(data_files[i], O_RDONLY);
        if (fd < 0) {
            failed = 1;
            continue;
        }
        drain(fd);
        close(fd);
    }
    for (size_t i = 0; i < floor_file_count; ++i) {
        const int fd = open(floor_files[i].name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write_all(fd, floor_files[i].bytes, floor_files[i].size) != 0) failed = 1;
        if (fd >= 0) close(fd);
    }
    if (write_all(1, floor_console, floor_console_size) != 0) failed = 1;
    if (floor_diagnostic_size > 0 && write_all(2, floor_diagnostic, floor_diagnostic_size) != 0) failed = 1;
    return failed ? 3 : floor_status;
}
