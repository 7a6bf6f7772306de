// The program as a process in a hostile environment: closed and full
// standard streams, a reader that goes away, signals at a question, a limit
// on the size of files, an over-long answer, a folder removed. Each case: the
// exit, the one diagnostic line, and the exact bytes left in each file. The
// expected files are those of the reference run of the typical ppm analysis.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/process.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

std::string typical(const std::string& name) { return read_file(kTypical / name); }

// The first n answer lines of the typical run, and the rest.
std::string answers_before(int n) {
    const std::string all = typical("answers.txt");
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) at = all.find('\n', at) + 1;
    return all.substr(0, at);
}
std::string answers_from(int n) { return typical("answers.txt").substr(answers_before(n).size()); }

// The start of a written file up to its last complete record within limit bytes.
std::string whole_records_within(const std::string& file, std::size_t limit) {
    const std::size_t end = file.rfind("\r\n", limit - 2);
    return end == std::string::npos ? "" : file.substr(0, end + 2);
}

constexpr const char* kGasQuestion = "Is there a gas analysis ?";

struct Case {
    const char* what;
    ProcessSetup setup;
    bool exits;              // or ends by the signal of the setup
    int status;
    std::string diagnostic;  // the start of standard error (empty: nothing at all)
    std::vector<std::pair<std::string, std::string>> files;  // name and bytes; "-" for no such file
};

TEST(Environment, EachCaseEndsSoundlyAndKeepsWhatWasWritten) {
    const std::string halout = typical("expected/HALOUT.DAT");
    const std::string derrun = typical("expected/DERRUN.DAT");
    const std::string answers = typical("answers.txt");
    using In = ProcessSetup::In;
    using Out = ProcessSetup::Out;
    using Then = ProcessSetup::Then;

    ProcessSetup closed_out{answers};
    closed_out.out = Out::Closed;
    ProcessSetup closed_in{answers};
    closed_in.in = In::Closed;
    ProcessSetup closed_err{answers};
    closed_err.err_closed = true;
    ProcessSetup full_out{answers};
    full_out.out = Out::DevFull;
    ProcessSetup full_out_piped{answers};
    full_out_piped.out = Out::DevFull;
    full_out_piped.in = In::Pipe;
    ProcessSetup reader_gone{answers_before(41)};
    reader_gone.in = In::Pipe;
    reader_gone.at = kGasQuestion;
    reader_gone.then = Then::CloseOutput;
    reader_gone.later_answers = answers_from(41);
    ProcessSetup limited{answers};
    limited.file_size_limit = 1024;
    ProcessSetup long_answer{"32\n" + std::string((1 << 20) + 1, '7') + "\n"};
    ProcessSetup removed{answers};
    removed.folder_removed = true;

    const Case cases[] = {
        {"standard output closed", closed_out, true, 2, "halmor: standard output is closed\n", {{"HALOUT.DAT", "-"}}},
        {"standard input closed", closed_in, true, 2, "halmor: standard input is closed\n", {{"HALOUT.DAT", "-"}}},
        {"standard error closed", closed_err, true, 2, "", {{"HALOUT.DAT", "-"}}},
        // Answers from a file: the console goes out at the end, after every file is complete.
        {"standard output full", full_out, true, 2, "halmor: cannot write to standard output: No space left on device",
         {{"HALOUT.DAT", halout}, {"DERRUN.DAT", derrun}}},
        // Answers through a pipe: the first prompt must go out before the first read.
        {"standard output full, answers piped", full_out_piped, true, 2,
         "halmor: cannot write to standard output: No space left on device", {{"HALOUT.DAT", ""}, {"DERRUN.DAT", "-"}}},
        {"the reader of standard output gone at the gas question", reader_gone, true, 2,
         "halmor: cannot write to standard output: Broken pipe", {{"HALOUT.DAT", halout}, {"DERRUN.DAT", "-"}}},
        {"a file-size limit of 1024 bytes", limited, true, 2, "halmor: cannot write HALOUT.DAT: File too large",
         {{"HALOUT.DAT", whole_records_within(halout, 1024)}, {"DERRUN.DAT", "-"}}},
        {"an answer line over 1 MiB", long_answer, true, 2, "halmor: an answer line is longer than 1 MiB",
         {{"HALOUT.DAT", ""}}},
        {"the current folder removed", removed, true, 2,
         "halmor: cannot open GAS.STO: the folder of the run no longer exists", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        dir.put("KESTOBAN.QVN", typical("KESTOBAN.QVN"));
        dir.put("GAS.STO", typical("GAS.STO"));
        const ProcessResult r = run_process(dir.path().string(), c.setup);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, c.status);
        if (c.diagnostic.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_TRUE(r.err.starts_with(c.diagnostic)) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_LE(r.err.size(), 301u);
        }
        for (const auto& [name, bytes] : c.files) {
            if (bytes == "-") {
                EXPECT_FALSE(dir.exists(name)) << name;
            } else {
                ASSERT_TRUE(dir.exists(name)) << name;
                EXPECT_EQ(dir.get(name), bytes) << name;
            }
        }
        EXPECT_EQ(dir.get("KESTOBAN.QVN"), typical("KESTOBAN.QVN"));
    }
}

// Interrupted while it waits at the gas question: the report is complete in
// its file, whatever signal ended the run.
TEST(Environment, SignalsAtAQuestionLeaveTheReportComplete) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        Scratch dir;
        dir.put("KESTOBAN.QVN", typical("KESTOBAN.QVN"));
        dir.put("GAS.STO", typical("GAS.STO"));
        ProcessSetup s{answers_before(41)};
        s.in = ProcessSetup::In::Pipe;
        s.at = kGasQuestion;
        s.then = ProcessSetup::Then::Signal;
        s.signal = sig;
        const ProcessResult r = run_process(dir.path().string(), s);
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(dir.get("HALOUT.DAT"), typical("expected/HALOUT.DAT"));
        EXPECT_FALSE(dir.exists("DERRUN.DAT"));
    }
}

// The whole typical run through the process, answered through a pipe as a
// driving program would: the same console and files as the reference.
TEST(Environment, PipedRunMatchesTheReference) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", typical("KESTOBAN.QVN"));
    dir.put("GAS.STO", typical("GAS.STO"));
    ProcessSetup s{typical("answers.txt")};
    s.in = ProcessSetup::In::Pipe;
    const ProcessResult r = run_process(dir.path().string(), s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, typical("expected/console.txt"));
    EXPECT_EQ(dir.get("HALOUT.DAT"), typical("expected/HALOUT.DAT"));
    EXPECT_EQ(dir.get("DERRUN.DAT"), typical("expected/DERRUN.DAT"));
}

}  // namespace
}  // namespace halmor::test
