/* timer: runs several commands in turns and reports, for each, the wall time,
 * the peak resident set and the minor page faults of its runs.
 *
 *   timer [-n ROUNDS] [-w WARMUP] [-c NAME,NAME,...] [-r RAWFILE]
 *         DIR ANSWERS PROGRAM [DIR ANSWERS PROGRAM ...]
 *
 * A command is a program run with no arguments in the folder DIR, with the
 * file ANSWERS on standard input and standard output and standard error going
 * to DIR/.stdout and DIR/.stderr. One round runs every command once; the order
 * rotates from round to round so that no command always runs first or right
 * after the same neighbour. Before each run, outside the timed span, the files
 * named with -c are removed from DIR (the files a run writes, so that every
 * run creates them afresh) and the redirections are opened.
 *
 * The timed span is fork to the return of wait4; the peak resident set and the
 * faults come from the rusage wait4 returns. The timer is a small static
 * program that forks (no vfork): the kernel folds the resident set the child
 * had before exec into its peak, and a fork child holds only the timer's few
 * anonymous pages, so the figures are those of the program run, plus that
 * little which every command shares.
 *
 * Output, one line per command in the order given:
 *   median_us q1_us q3_us min_us mean_us rss_median_kib rss_max_kib
 *   minflt_median majflt_max failed_runs ratio_median diff_median_us
 * where the last two compare the command with the first one within each
 * round (this run's time over, and less, the first command's time in the
 * same round), the medians over the rounds: runs close in time share the
 * machine's load, so these hold better than a ratio of the medians when the
 * load changes during the measurement.
 * With -r, every timed run is also written to RAWFILE as
 *   round command wall_us maxrss_kib minflt status
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 8, kMaxRounds = 4000, kMaxClean = 16 };

struct command {
    const char* dir;
    const char* answers;
    const char* program;
    int dirfd;
};

struct sample {
    double wall_us;
    long maxrss_kib;
    long minflt;
    long majflt;
    int status;
};

struct run_state {
    struct command commands[kMaxCommands];
    int ncommands;
    char* clean[kMaxClean];
    int nclean;
    struct sample* samples; /* [round][command] */
};

static void die(const char* what, const char* name) {
    fprintf(stderr, "timer: %s %s: %s\n", what, name, strerror(errno));
    exit(3);
}

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* One run of command c; the status is the exit code, or 128 + the signal. */
static struct sample run_once(const struct run_state* st, int c) {
    const struct command* cmd = &st->commands[c];
    for (int i = 0; i < st->nclean; ++i) {
        if (unlinkat(cmd->dirfd, st->clean[i], 0) != 0 && errno != ENOENT) die("cannot remove", st->clean[i]);
    }
    int in = open(cmd->answers, O_RDONLY | O_CLOEXEC);
    if (in < 0) die("cannot open", cmd->answers);
    int out = openat(cmd->dirfd, ".stdout", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = openat(cmd->dirfd, ".stderr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) die("cannot create the redirections in", cmd->dir);

    struct sample s;
    memset(&s, 0, sizeof s);
    const double start = now_us();
    pid_t pid = fork();
    if (pid < 0) die("cannot fork for", cmd->program);
    if (pid == 0) {
        if (fchdir(cmd->dirfd) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        char* argv[] = {(char*)cmd->program, NULL};
        execv(cmd->program, argv);
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) die("wait4 failed for", cmd->program);
    }
    s.wall_us = now_us() - start;
    close(in);
    close(out);
    close(err);
    s.maxrss_kib = ru.ru_maxrss;
    s.minflt = ru.ru_minflt;
    s.majflt = ru.ru_majflt;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return s;
}

static int cmp_double(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

/* The q-quantile of n sorted values, interpolated between neighbours. */
static double quantile(const double* sorted, int n, double q) {
    const double pos = q * (double)(n - 1);
    const int lo = (int)pos;
    const int hi = lo + 1 < n ? lo + 1 : lo;
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - (double)lo);
}

static void report(const struct run_state* st, int rounds) {
    double* v = malloc(sizeof(double) * (size_t)rounds);
    if (v == NULL) die("out of memory", "");
    for (int c = 0; c < st->ncommands; ++c) {
        double sum = 0;
        long rss_max = 0, majflt_max = 0;
        int failed = 0;
        for (int r = 0; r < rounds; ++r) {
            const struct sample* s = &st->samples[r * st->ncommands + c];
            v[r] = s->wall_us;
            sum += s->wall_us;
            if (s->maxrss_kib > rss_max) rss_max = s->maxrss_kib;
            if (s->majflt > majflt_max) majflt_max = s->majflt;
            failed += s->status != 0;
        }
        qsort(v, (size_t)rounds, sizeof(double), cmp_double);
        const double median = quantile(v, rounds, 0.5), q1 = quantile(v, rounds, 0.25),
                     q3 = quantile(v, rounds, 0.75), min = v[0];
        for (int r = 0; r < rounds; ++r) v[r] = (double)st->samples[r * st->ncommands + c].maxrss_kib;
        qsort(v, (size_t)rounds, sizeof(double), cmp_double);
        const double rss_median = quantile(v, rounds, 0.5);
        for (int r = 0; r < rounds; ++r) v[r] = (double)st->samples[r * st->ncommands + c].minflt;
        qsort(v, (size_t)rounds, sizeof(double), cmp_double);
        const double minflt_median = quantile(v, rounds, 0.5);
        for (int r = 0; r < rounds; ++r) {
            v[r] = st->samples[r * st->ncommands + c].wall_us / st->samples[r * st->ncommands].wall_us;
        }
        qsort(v, (size_t)rounds, sizeof(double), cmp_double);
        const double ratio_median = quantile(v, rounds, 0.5);
        for (int r = 0; r < rounds; ++r) {
            v[r] = st->samples[r * st->ncommands + c].wall_us - st->samples[r * st->ncommands].wall_us;
        }
        qsort(v, (size_t)rounds, sizeof(double), cmp_double);
        const double diff_median = quantile(v, rounds, 0.5);
        printf("%.1f %.1f %.1f %.1f %.1f %.0f %ld %.0f %ld %d %.4f %.1f\n", median, q1, q3, min, sum / rounds,
               rss_median, rss_max, minflt_median, majflt_max, failed, ratio_median, diff_median);
    }
    free(v);
}

static void usage(void) {
    fputs("usage: timer [-n ROUNDS] [-w WARMUP] [-c NAME,NAME,...] [-r RAWFILE] DIR ANSWERS PROGRAM ...\n", stderr);
    exit(2);
}

int main(int argc, char** argv) {
    static struct run_state st;
    int rounds = 30, warmup = 3, opt;
    const char* raw = NULL;
    char* clean_list = NULL;
    while ((opt = getopt(argc, argv, "n:w:c:r:")) != -1) {
        switch (opt) {
        case 'n': rounds = atoi(optarg); break;
        case 'w': warmup = atoi(optarg); break;
        case 'c': clean_list = optarg; break;
        case 'r': raw = optarg; break;
        default: usage();
        }
    }
    const int rest = argc - optind;
    if (rounds < 1 || rounds > kMaxRounds || warmup < 0 || rest < 3 || rest % 3 != 0 || rest / 3 > kMaxCommands) usage();
    for (char* tok = clean_list ? strtok(clean_list, ",") : NULL; tok != NULL; tok = strtok(NULL, ",")) {
        if (st.nclean == kMaxClean) usage();
        st.clean[st.nclean++] = tok;
    }
    st.ncommands = rest / 3;
    for (int c = 0; c < st.ncommands; ++c) {
        struct command* cmd = &st.commands[c];
        cmd->dir = argv[optind + 3 * c];
        cmd->answers = argv[optind + 3 * c + 1];
        cmd->program = argv[optind + 3 * c + 2];
        cmd->dirfd = open(cmd->dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (cmd->dirfd < 0) die("cannot open the folder", cmd->dir);
        if (access(cmd->program, X_OK) != 0) die("cannot run", cmd->program);
    }
    st.samples = calloc((size_t)rounds * (size_t)st.ncommands, sizeof(struct sample));
    if (st.samples == NULL) die("out of memory", "");

    for (int w = 0; w < warmup; ++w) {
        for (int c = 0; c < st.ncommands; ++c) (void)run_once(&st, c);
    }
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < st.ncommands; ++i) {
            const int c = (r + i) % st.ncommands;
            st.samples[r * st.ncommands + c] = run_once(&st, c);
        }
    }
    if (raw != NULL) {
        FILE* f = fopen(raw, "w");
        if (f == NULL) die("cannot write", raw);
        for (int r = 0; r < rounds; ++r) {
            for (int c = 0; c < st.ncommands; ++c) {
                const struct sample* s = &st.samples[r * st.ncommands + c];
                fprintf(f, "%d %d %.1f %ld %ld %d\n", r, c, s->wall_us, s->maxrss_kib, s->minflt, s->status);
            }
        }
        fclose(f);
    }
    report(&st, rounds);
    return 0;
}
