// The files of a run in a hostile folder: one file under two names, data
// files that are not regular files, an over-long data line, a data file read
// only as far as the dialogue needs it, the folder removed during the run, a
// report that cannot be stored. Each case: the exit, the diagnostic and the
// exact bytes left in each file (those of the reference run of the typical
// ppm analysis where the run got that far).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "run/run.hpp"
#include "io/console.hpp"
#include "support/harness.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

// A console over the typical answers that does something to the folder just
// before the given answer line is read.
class HookedConsole final : public io::Console {
public:
    HookedConsole(std::string answers, int before_line, std::function<void()> hook)
        : script_(std::move(answers)), before_(before_line), hook_(std::move(hook)) {}
    bool read_line(std::string_view& line) override {
        if (script_.answers_taken() + 1 == before_ && hook_) std::exchange(hook_, nullptr)();
        return script_.read_line(line);
    }
    void write(std::string_view b) override { script_.write(b); }
    void flush() override {}
    void error_line(std::string_view l) override { script_.error_line(l); }
    bool interactive() const override { return false; }
    bool prompt_before_read() const override { return true; }
    bool warnings() const override { return false; }
    const char* stream_on(const io::FileId&) const override { return nullptr; }
    const std::string& err() const { return script_.err; }

private:
    io::ScriptConsole script_;
    int before_;
    std::function<void()> hook_;
};

struct RunEnd {
    int status;
    std::string err;
};

RunEnd run_in_folder(const Scratch& dir, io::Console& console) {
    auto run = std::make_unique<Run>(console, dir.folders());
    return {run_dialogue(*run), {}};
}

RunEnd run_typical(const Scratch& dir, int before_line = 0, std::function<void()> hook = nullptr) {
    HookedConsole console(typical("answers.txt"), before_line, std::move(hook));
    RunEnd e = run_in_folder(dir, console);
    e.err = console.err();
    return e;
}

void put_data(const Scratch& dir) {
    dir.put("KESTOBAN.QVN", typical("KESTOBAN.QVN"));
    dir.put("GAS.STO", typical("GAS.STO"));
}

TEST(Files, OneFileUnderTwoNamesIsRefusedBeforeItIsTouched) {
    {
        // The report would replace the database.
        Scratch dir;
        put_data(dir);
        fs::create_symlink("KESTOBAN.QVN", dir.path() / "HALOUT.DAT");
        const RunEnd e = run_typical(dir);
        EXPECT_EQ(e.status, 2);
        EXPECT_TRUE(e.err.starts_with("halmor: HALOUT.DAT is the same file as KESTOBAN.QVN, already in use by this "
                                      "run; it was left as it is\n"))
            << e.err;
        EXPECT_EQ(dir.get("KESTOBAN.QVN"), typical("KESTOBAN.QVN"));
    }
    {
        // The run file would replace the report: a hard link this time.
        Scratch dir;
        put_data(dir);
        const RunEnd first = run_typical(dir, 43, [&] { fs::create_hard_link(dir.path() / "HALOUT.DAT", dir.path() / "DERRUN.DAT"); });
        EXPECT_EQ(first.status, 2);
        EXPECT_TRUE(first.err.starts_with("halmor: DERRUN.DAT is the same file as HALOUT.DAT, already in use by this "
                                          "run; it was left as it is\n"))
            << first.err;
        EXPECT_EQ(dir.get("HALOUT.DAT"), typical("expected/HALOUT.DAT"));
    }
}

TEST(Files, DataFilesThatAreNoRegularFilesAreRefusedAtOpening) {
    const struct {
        const char* what;
        std::function<void(const Scratch&)> make;
        std::string diagnostic;
    } cases[] = {
        {"a FIFO", [](const Scratch& d) { ASSERT_EQ(::mkfifo((d.path() / "GAS.STO").c_str(), 0600), 0); },
         "halmor: cannot read GAS.STO: it is a FIFO\n"},
        {"/dev/zero", [](const Scratch& d) { fs::create_symlink("/dev/zero", d.path() / "KESTOBAN.QVN"); },
         "halmor: cannot read KESTOBAN.QVN: it is a character device\n"},
        {"a folder", [](const Scratch& d) { fs::create_directory(d.path() / "GAS.STO"); },
         "halmor: cannot read GAS.STO: it is a folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        c.make(dir);
        if (!dir.exists("GAS.STO")) dir.put("GAS.STO", typical("GAS.STO"));
        if (!dir.exists("KESTOBAN.QVN")) dir.put("KESTOBAN.QVN", typical("KESTOBAN.QVN"));
        const RunEnd e = run_typical(dir);
        EXPECT_EQ(e.status, 2);
        EXPECT_TRUE(e.err.starts_with(c.diagnostic)) << e.err;
        EXPECT_FALSE(dir.exists("HALOUT.DAT"));
    }
}

TEST(Files, DataFilesAreReadOnlyAsFarAsTheDialogueReads) {
    // A line over 64 KiB where the catalogue reads is refused...
    Scratch dir;
    dir.put("GAS.STO", typical("GAS.STO"));
    dir.put("KESTOBAN.QVN", "header\n" + std::string(70000, 'x') + "\n" + typical("KESTOBAN.QVN"));
    const RunEnd e = run_typical(dir);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "halmor: KESTOBAN.QVN line 2 is longer than 64 KiB\n")
        << e.err;

    // ... but never met after the last line the dialogue reads: here the
    // species list ends at slot 32 and the gas list at its blank record.
    Scratch far;
    far.put("KESTOBAN.QVN", typical("KESTOBAN.QVN") + std::string(200000, 'y') + "\n");
    far.put("GAS.STO", "\n" + std::string(200000, 'z') + "\n");
    const std::string answers = typical("answers.txt");
    const std::string with_gas = answers.substr(0, answers.find("\nN\n1\n\nN\n")) + "\nY\n1\n\nN\n";
    HookedConsole console(with_gas, 0, nullptr);
    const RunEnd g = run_in_folder(far, console);
    EXPECT_EQ(g.status, 0) << console.err();
    EXPECT_EQ(far.get("HALOUT.DAT"), typical("expected/HALOUT.DAT"));
    // The gas phase has set the silica slot's name to SiO2 for the rest of the run.
    std::string derrun = typical("expected/DERRUN.DAT");
    derrun.replace(derrun.find("SiO2(aq)    "), 12, "SiO2        ");
    EXPECT_EQ(far.get("DERRUN.DAT"), derrun);
}

TEST(Files, TheFolderRemovedDuringTheRun) {
    Scratch dir;
    put_data(dir);
    // Gone just before the run-file menu is answered.
    const RunEnd e = run_typical(dir, 43, [&] { fs::remove_all(dir.path()); });
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "halmor: cannot create DERRUN.DAT: the folder of the run no longer exists\n")
        << e.err;
}

TEST(Files, AReportThatCannotBeStoredEndsTheRunAtOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    Scratch dir;
    put_data(dir);
    fs::create_symlink("/dev/full", dir.path() / "HALOUT.DAT");
    const RunEnd e = run_typical(dir);
    EXPECT_EQ(e.status, 2);
    // At the gas question, the first read after the report: no run file is written after it.
    EXPECT_EQ(e.err, "halmor: cannot write HALOUT.DAT: No space left on device\n")
        << e.err;
    EXPECT_FALSE(dir.exists("DERRUN.DAT"));
}

}  // namespace
}  // namespace halmor::test
