// Every acceptance run through the entry function: console, exit status and
// every file the run leaves behind, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

// Each subfolder of this folder is one acceptance run.
fs::path runs_dir() { return fs::path(HALMOR_TEST_DIR) / "acceptance" / "runs"; }

// Sorted, so the tests are instantiated in the same order whatever order the directory lists them
// in; plain files beside the run folders are skipped.
std::vector<std::string> run_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(runs_dir()))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& got, const std::string& want) {
    // line counts the newlines in the common prefix, so it ends as the number of the line holding
    // the first differing byte; for "a\nb" against "a\nc", i stops at 2 and line is 2.
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        if (got[i] == '\n') ++line;
        ++i;
    }
    // The whole line around position at in s, without its newline; at may equal s.size() when one
    // text is a prefix of the other, and then the line runs to the end of s.
    auto line_at = [](const std::string& s, std::size_t at) {
        std::size_t b = s.rfind('\n', at == 0 ? 0 : at - 1);
        b = (b == std::string::npos || at == 0) ? 0 : b + 1;
        std::size_t e = s.find('\n', at);
        return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
    };
    return "line " + std::to_string(line) + "\n  got:      [" + line_at(got, i) + "]\n  expected: [" +
           line_at(want, i) + "]";
}

class Acceptance : public ::testing::TestWithParam<std::string> {};

// A run folder holds the input files the run starts with, answers.txt for the console, and
// expected/ with exit_status, console.txt and each output file the run must leave.
TEST_P(Acceptance, Run) {
    const fs::path dir = runs_dir() / GetParam();
    Scratch s;
    const std::vector<std::string> inputs = {"KESTOBAN.QVN", "GAS.STO", "HALOUT.DAT", "DERRUN.DAT"};
    // Only the inputs the folder has are put in the scratch folder, so a run can start without
    // some of them.
    for (const std::string& f : inputs)
        if (fs::exists(dir / f)) s.put(f, read_file(dir / f));

    RunResult r = run_in(s, read_file(dir / "answers.txt"));

    const int want_status = std::stoi(read_file(dir / "expected" / "exit_status"));
    EXPECT_EQ(r.status, want_status) << r.err;
    // Success leaves standard error empty; a failure writes exactly one line there.
    if (want_status == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const std::string console = read_file(dir / "expected" / "console.txt");
    // EXPECT_TRUE with the first differing line, where EXPECT_EQ would print both whole texts.
    EXPECT_TRUE(r.out == console) << "console " << first_difference(r.out, console);

    for (const std::string f : {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}) {
        const fs::path want = dir / "expected" / f;
        if (fs::exists(want)) {
            // ASSERT stops the test at the first expected file that was not written.
            ASSERT_TRUE(s.exists(f)) << f << " was not written";
            const std::string got = s.get(f);
            const std::string exp = read_file(want);
            EXPECT_TRUE(got == exp) << f << " " << first_difference(got, exp);
        } else if (s.exists(f)) {
            // Only a file the run started with may be there, unchanged.
            ASSERT_TRUE(fs::exists(dir / f)) << f << " was written but should not be";
            EXPECT_EQ(s.get(f), read_file(dir / f)) << f << " was changed";
        }
    }
}

// Test names allow only letters, digits and underscores, so every other character of the folder
// name becomes '_', and the name is cut to 32 characters.
INSTANTIATE_TEST_SUITE_P(Ref, Acceptance, ::testing::ValuesIn(run_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n.substr(0, 32);
                         });

}  // namespace
}  // namespace halmor::test
