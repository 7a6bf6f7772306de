/*
 * Runs the built program as a child process with its standard streams on pipes, an answer file,
 * /dev/full or left closed, and with optional resource limits and a removed working folder. The
 * parent feeds the answers and polls the child's output and error. It can signal the child, close
 * its output or feed further answers once a text appears on output or a file matching a pattern
 * appears in the folder. It then waits for the child and reports its exit status or terminating
 * signal.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace halmor::test {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// All of s into a pipe (the program reads while we write).
void feed(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;  // the program went: what it did not read stays unread
        done += static_cast<std::size_t>(n);
    }
}

// Whether a file matches the pattern.
bool exists_like(const std::string& pattern) {
    glob_t g{};
    // Only whether anything matches matters, so the matches are not sorted.
    const bool found = ::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0;
    ::globfree(&g);
    return found;
}

}  // namespace

ProcessResult run_process(const std::string& dir, const ProcessSetup& setup) {
    using In = ProcessSetup::In;
    using Out = ProcessSetup::Out;
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    const std::string answer_file = dir + "/.answers";
    if (setup.in == In::Pipe) check(::pipe(in_pipe) == 0, "pipe");
    if (setup.in == In::File) {
        // For In::File the answers are written whole to .answers in the folder before the fork, so
        // the child opens a complete file.
        const int fd = ::open(answer_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        check(fd >= 0, "open answers");
        feed(fd, setup.answers);
        ::close(fd);
    }
    if (setup.out == Out::Pipe) check(::pipe(out_pipe) == 0, "pipe");
    // Unless err_closed, standard error is piped; with it set, the child starts with descriptor 2
    // closed.
    if (!setup.err_closed) check(::pipe(err_pipe) == 0, "pipe");

    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        // The child: its folder, its standard streams, its limit, the program.
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // The child makes a folder, enters it and removes it through its parent, so its working
        // directory no longer exists; any failing step exits 127.
        if (setup.folder_removed && (::mkdir("gone", 0700) != 0 || ::chdir("gone") != 0 || ::rmdir("../gone") != 0))
            ::_exit(127);
        // A stream neither piped nor opened stays -1 and is left closed in the child.
        int in = setup.in == In::Pipe ? in_pipe[0] : setup.in == In::File ? ::open(answer_file.c_str(), O_RDONLY) : -1;
        int out = setup.out == Out::Pipe ? out_pipe[1] : setup.out == Out::DevFull ? ::open("/dev/full", O_WRONLY) : -1;
        int err = setup.err_closed ? -1 : err_pipe[1];
        // Above 2 first, so that the moves below cannot clobber one another.
        in = in >= 0 ? ::fcntl(in, F_DUPFD, 20) : -1;
        out = out >= 0 ? ::fcntl(out, F_DUPFD, 20) : -1;
        err = err >= 0 ? ::fcntl(err, F_DUPFD, 20) : -1;
        for (int fd = 0; fd < 3; ++fd) ::close(fd);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) ::dup2(out, 1);
        if (err >= 0) ::dup2(err, 2);
        // Closing 3..63 drops the child's copies of every pipe end, in particular the write end of
        // its own input pipe, which would otherwise keep its standard input from ever reaching end
        // of file.
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        for (const auto& [resource, limit] :
             {std::pair{RLIMIT_FSIZE, setup.file_size_limit}, std::pair{RLIMIT_AS, setup.memory_limit},
              std::pair{RLIMIT_STACK, setup.stack_limit}}) {
            // RLIM_INFINITY leaves that resource unlimited; otherwise soft and hard limits get the
            // same value.
            if (limit == RLIM_INFINITY) continue;
            const rlimit lim{limit, limit};
            ::setrlimit(resource, &lim);
        }
        // The default dispositions, whatever the test runner set.
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        std::vector<char*> argv{const_cast<char*>("halmor")};
        for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(HALMOR_BINARY, argv.data());
        ::_exit(127);
    }

    // The parent: feeds the answers and reads what comes out.
    ::signal(SIGPIPE, SIG_IGN);
    int in_fd = in_pipe[1];
    int out_fd = out_pipe[0];
    int err_fd = err_pipe[0];
    close_fd(in_pipe[0]);
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    if (in_fd >= 0) {
        feed(in_fd, setup.answers);
        // With no output text to wait for, input closes at once so the child sees end of file
        // after the answers; otherwise it stays open until that text appears.
        if (setup.at.empty()) close_fd(in_fd);
    }
    ProcessResult r;
    bool happened = false;
    while (out_fd >= 0 || err_fd >= 0) {
        std::vector<pollfd> fds;
        if (out_fd >= 0) fds.push_back({out_fd, POLLIN, 0});
        if (err_fd >= 0) fds.push_back({err_fd, POLLIN, 0});
        // Watching a file, poll wakes every 5 ms to check the folder; otherwise 20 s of silence
        // counts as a hang.
        const int ready = ::poll(fds.data(), fds.size(), setup.at_file.empty() ? 20000 : 5);
        // The signal is sent setup.signals times, gap_ms apart, at most once per run.
        if (!setup.at_file.empty() && !happened && exists_like(dir + "/" + setup.at_file)) {
            happened = true;
            for (int k = 0; k < setup.signals; ++k) {
                if (k > 0) ::usleep(static_cast<useconds_t>(setup.gap_ms) * 1000);
                ::kill(pid, setup.signal);
            }
        }
        // A poll error, or a timeout with no watched file, kills the child; with a watched file a
        // timeout just loops.
        if (ready < 0 || (ready == 0 && setup.at_file.empty())) {
            ::kill(pid, SIGKILL);  // hung: the test fails on its status
            break;
        }
        for (const pollfd& p : fds) {
            if (!p.revents) continue;
            char buf[4096];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            const bool is_out = p.fd == out_fd;
            // End of file or a read error closes that stream; the loop ends once both are closed.
            if (n <= 0) {
                close_fd(is_out ? out_fd : err_fd);
                continue;
            }
            (is_out ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            // The text is searched in all output gathered so far, so it is found even when split
            // across reads; the trigger fires only once.
            if (is_out && !happened && !setup.at.empty() && r.out.find(setup.at) != std::string::npos) {
                happened = true;
                if (setup.then == ProcessSetup::Then::Signal) ::kill(pid, setup.signal);
                if (setup.then == ProcessSetup::Then::CloseOutput) close_fd(out_fd);
                if (in_fd >= 0) {
                    feed(in_fd, setup.later_answers);
                    close_fd(in_fd);
                }
            }
        }
    }
    // Input may still be open if the trigger text never appeared.
    close_fd(in_fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.exited = WIFEXITED(st);
    // A child ended by a signal, e.g. SIGKILL after a hang, gets status -1 and a nonzero signal.
    r.status = r.exited ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    return r;
}

}  // namespace halmor::test
