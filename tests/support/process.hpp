// The program as a process, for the tests where a descriptor, a signal or a
// limit of the system is the point: standard streams set up as asked, the
// answers fed through a file or a pipe, one event when a text has shown on
// standard output, the exit observed.
#pragma once

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

namespace halmor::test {

struct ProcessSetup {
    explicit ProcessSetup(std::string a) : answers(std::move(a)) {}

    std::string answers;
    std::vector<std::string> args;  // the program's arguments
    enum class In { File, Pipe, Closed } in = In::File;
    enum class Out { Pipe, Closed, DevFull } out = Out::Pipe;
    bool err_closed = false;
    rlim_t file_size_limit = RLIM_INFINITY;  // bytes, as ulimit -f sets it in blocks
    rlim_t memory_limit = RLIM_INFINITY;     // bytes of address space (RLIMIT_AS)
    rlim_t stack_limit = RLIM_INFINITY;      // bytes of a stack, the threads' among them (RLIMIT_STACK)
    bool folder_removed = false;              // the current folder removed before the program starts

    // With the answers in a pipe: once `at` has shown on standard output,
    // `then` happens, and after it the later answers are fed and the input
    // ends. Without `at`, the input ends after the answers.
    std::string at;
    // Or: once a file of this name (a glob pattern, relative to the folder)
    // exists, the signal is sent, `signals` times, `gap_ms` apart.
    std::string at_file;
    enum class Then { Nothing, Signal, CloseOutput } then = Then::Nothing;
    int signal = 0;
    int signals = 1;
    int gap_ms = 0;
    std::string later_answers;
};

struct ProcessResult {
    bool exited = false;
    int status = -1;  // the exit status, when it exited
    int signal = 0;   // the signal that ended it, otherwise
    std::string out;
    std::string err;
};

// Runs the built halmor in dir with the setup.
ProcessResult run_process(const std::string& dir, const ProcessSetup& setup);

}  // namespace halmor::test
