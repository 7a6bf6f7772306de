// Whole runs through the entry function: the opening of the data files, the
// banner, the ends of a run (plain stop, failure) and what the files hold at
// each end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/console_text.hpp"
#include "support/databases.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

// A database with a header and the H+ line, its lines ending in CR LF.
const std::string kKestoban = crlf({"small database of a test", species_line("H+", " 1", "1.00794")});
// A stoichiometry table of water gas alone, its line ending in CR LF.
const std::string kGasSto = crlf({kWaterGasRecord});

// An older report, longer than anything these runs write.
std::string older_report() {
    std::string s;
    for (int k = 0; k < 400; ++k) s += "older report line " + std::to_string(k) + " that must not survive\r\n";
    return s;
}

std::size_t lines_in(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Every line of a written file ends in CR LF.
bool all_crlf(const std::string& s) {
    if (!s.empty() && s.back() != '\n') return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    return true;
}

// The line of the driver's statement that opens a file: by its name, or the
// name of the data file's constant.
int line_opening(const std::string& name) {
    const std::string src = test_file("../src/run/driver.cpp");
    const std::string token = name == "GAS.STO"        ? "kStoichiometryFile"
                              : name == "KESTOBAN.QVN" ? "kCatalogueFile"
                                                       : "\"" + name + "\"";
    std::size_t at = src.find("open_", 0);
    while (at != std::string::npos) {
        std::size_t end = src.find('\n', at);
        if (src.substr(at, end - at).find(token) != std::string::npos)
            return 1 + static_cast<int>(
                           std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        at = src.find("open_", end);
    }
    return 0;
}

TEST(Run, FileOpeningFailureEndsTheRunBeforeTheBanner) {
    struct Case {
        bool gas_sto;
        bool kestoban;
        bool halout_blocked;  // a directory stands where the report goes
        std::string named;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {true, false, false, "KESTOBAN.QVN", "No such file or directory"},
        {false, true, false, "GAS.STO", "No such file or directory"},
        // GAS.STO is opened first.
        {false, false, false, "GAS.STO", "No such file or directory"},
        {true, true, true, "HALOUT.DAT", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Scratch s;
        if (c.gas_sto) s.put("GAS.STO", kGasSto);
        if (c.kestoban) s.put("KESTOBAN.QVN", kKestoban);
        if (c.halout_blocked) std::filesystem::create_directory(s.path() / "HALOUT.DAT");
        RunResult r = run_in(s, "32\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines_in(r.err), 1u) << r.err;
        EXPECT_TRUE(contains(r.err, c.named)) << r.err;
        EXPECT_TRUE(contains(r.err, c.cause)) << r.err;
        // The place of the opening statement is kept with the diagnostic,
        // for a report of a fault; a user's message does not show it.
        const int line = line_opening(c.named);
        ASSERT_GT(line, 0);
        ASSERT_TRUE(r.failure.has_value());
        EXPECT_TRUE(std::string_view(r.failure->where.file).ends_with("src/run/driver.cpp")) << r.failure->where.file;
        EXPECT_EQ(r.failure->where.line, static_cast<unsigned>(line));
        EXPECT_FALSE(contains(r.err, "[src/")) << r.err;
        if (!c.gas_sto && !c.kestoban) {
            EXPECT_FALSE(contains(r.err, "KESTOBAN")) << r.err;
        }
        // The report file comes after the data files.
        if (!c.halout_blocked) {
            EXPECT_FALSE(s.exists("HALOUT.DAT"));
        }
    }
}

TEST(Run, EndOfInputOrMalformedAnswerAtTheFirstPrompt) {
    struct Case {
        const char* answers;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"", "end of input after answer line 0"},
        {"3x\n", "not an integer: \"3x\" at answer line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        Scratch s;
        s.put("GAS.STO", kGasSto);
        s.put("KESTOBAN.QVN", kKestoban);
        s.put("HALOUT.DAT", older_report());
        RunResult r = run_in(s, c.answers);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, kBanner + kHighestIndexPrompt);
        EXPECT_EQ(lines_in(r.err), 1u) << r.err;
        EXPECT_TRUE(contains(r.err, c.failure)) << r.err;
        // The question is named by the first line of its prompt.
        EXPECT_TRUE(contains(r.err, "\"Enter highest index number of component species from KESTOBAN file;\""))
            << r.err;
        ASSERT_TRUE(r.failure.has_value());
        EXPECT_TRUE(std::string_view(r.failure->where.file).ends_with("src/aqueous/catalogue.cpp"))
            << r.failure->where.file;
        EXPECT_FALSE(contains(r.err, "[src/")) << r.err;
        // Nothing was written to the report yet, and nothing of the older one is left.
        EXPECT_EQ(s.get("HALOUT.DAT"), "");
    }
}

TEST(Run, PlainStopWritesNothingOnStandardError) {
    Scratch s;
    s.put("GAS.STO", kGasSto);
    s.put("KESTOBAN.QVN", crlf({"no hydrogen ion here", " H+     not the key either"}));
    RunResult r = run_in(s, "32\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kBanner + kHighestIndexPrompt + kNoHPlusRecord);
    EXPECT_EQ(s.get("HALOUT.DAT"), "");
}

// A short run: no species from the database, a title, no gas only, ppm, no
// additional species, no corrections, pH and temperature. The report is
// written after these answers.
const std::string kUpToReport = "0\nTitle line one\nTitle line two\nN\n1\n\nN\n7.5 25\n";

struct Ended {
    RunResult r;
    std::string halout;
    std::optional<std::string> derrun;  // none when the run left no such file
};

Ended run_with(const std::string& answers, bool older_files) {
    Scratch s;
    s.put("GAS.STO", kGasSto);
    s.put("KESTOBAN.QVN", kKestoban);
    if (older_files) {
        s.put("HALOUT.DAT", older_report());
        s.put("DERRUN.DAT", older_report());
    }
    Ended e{run_in(s, answers), s.get("HALOUT.DAT"), std::nullopt};
    if (s.exists("DERRUN.DAT")) e.derrun = s.get("DERRUN.DAT");
    return e;
}

// At every end each file holds exactly the records written so far: a run
// that fails leaves the same files as one that goes on to a plain stop
// without writing more to them.
TEST(Run, FilesHoldTheRecordsWrittenSoFarAtEveryEnd) {
    // Stopped by Quit in the run-file menu, right after the report.
    const Ended quit = run_with(kUpToReport + "N\n0\n", false);
    ASSERT_EQ(quit.r.status, 0) << quit.r.err;
    EXPECT_EQ(quit.r.err, "");
    ASSERT_FALSE(quit.halout.empty());
    EXPECT_TRUE(all_crlf(quit.halout));
    EXPECT_TRUE(contains(quit.halout, "Title line one")) << quit.halout;
    // A run file is opened only when it is chosen.
    EXPECT_FALSE(quit.derrun.has_value());

    // The input ends at the gas question, after the report.
    const Ended after_report = run_with(kUpToReport, false);
    EXPECT_EQ(after_report.r.status, 2);
    EXPECT_EQ(lines_in(after_report.r.err), 1u) << after_report.r.err;
    EXPECT_TRUE(contains(after_report.r.err, "end of input")) << after_report.r.err;
    EXPECT_EQ(after_report.halout, quit.halout);

    // The same with an older, longer report and run file in the directory.
    const Ended over_older = run_with(kUpToReport + "N\n0\n", true);
    EXPECT_EQ(over_older.r.status, 0);
    EXPECT_EQ(over_older.halout, quit.halout);
    EXPECT_EQ(over_older.r.out, quit.r.out);
    EXPECT_EQ(over_older.derrun, older_report());

    // Mid-dialogue, before the report: the report file is empty.
    const Ended mid = run_with("0\nTitle line one\nTitle line two\nN\n", true);
    EXPECT_EQ(mid.r.status, 2);
    EXPECT_TRUE(contains(mid.r.err, "end of input")) << mid.r.err;
    EXPECT_EQ(mid.halout, "");

    // A run file written, then the input ends at "another file ?": the run
    // file is whole, as after the answer N.
    const std::string to_derrun = kUpToReport + "N\n1\n\n";
    const Ended done = run_with(to_derrun + "N\n", false);
    ASSERT_EQ(done.r.status, 0) << done.r.err;
    ASSERT_TRUE(done.derrun.has_value());
    ASSERT_FALSE(done.derrun->empty());
    EXPECT_TRUE(all_crlf(*done.derrun));
    const Ended cut = run_with(to_derrun, true);
    EXPECT_EQ(cut.r.status, 2);
    EXPECT_EQ(cut.derrun, done.derrun);
    EXPECT_EQ(cut.halout, done.halout);
    EXPECT_EQ(done.halout, quit.halout);
}

}  // namespace
}  // namespace halmor::test
