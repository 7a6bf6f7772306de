/* spawn.c: the baseline of the batch benchmark. For every folder named on
 * standard input (one a line), runs `halmor < answers.txt` in it as its own
 * process, one after the other, standard output to /dev/null: the least a
 * script that runs each sample as a process must spend. Prints the wall time
 * in seconds. Usage: spawn HALMOR < folders */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: spawn HALMOR < folders\n");
        return 2;
    }
    char line[4096];
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    int failed = 0;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(line) != 0) _exit(127);
            int in = open("answers.txt", O_RDONLY);
            int out = open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0) _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            execl(argv[1], "halmor", (char*)0);
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) ++failed;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("%.3f\n", (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9);
    if (failed) fprintf(stderr, "spawn: %d runs failed\n", failed);
    return failed ? 1 : 0;
}
