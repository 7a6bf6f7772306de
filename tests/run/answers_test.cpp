// Answers as people type them: the decimal-comma trap and the menu's first
// column named in warnings, an answer that is no number asked again at a
// terminal, and diagnostics that quote an answer safely. The runs are the
// typical ppm analysis of the reference runs, with one answer changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "io/console.hpp"
#include "support/harness.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGasAdded = fs::path(HALMOR_EXAMPLES_DIR) / "guide" / "gas-molpct-add";

// The answers of a run with answer line n (1-based) replaced by the text,
// which may hold several lines.
std::string answers_with(const fs::path& run, int n, const std::string& text) {
    std::vector<std::string> lines;
    const std::string all = read_file(run / "answers.txt");
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t nl = all.find('\n', at);
        lines.push_back(all.substr(at, nl - at));
        at = nl + 1;
    }
    lines[static_cast<std::size_t>(n - 1)] = text;
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}
std::string typical_answers_with(int n, const std::string& text) { return answers_with(kTypical, n, text); }

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string halout;
    std::string derrun;
    std::string derrun_gas;
    std::vector<std::string> warnings;  // as the run keeps them
};

// One run of the answers in a scratch folder holding the data files given.
Outcome run_with(const std::string& kestoban, const std::string& gas_sto, const std::string& answers, bool warnings,
                 bool at_terminal) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", kestoban);
    dir.put("GAS.STO", gas_sto);
    io::ScriptConsole console(answers);
    console.show_warnings = warnings;
    console.interactive_answers = at_terminal;
    Outcome o;
    {
        auto run = std::make_unique<Run>(console, dir.folders());
        o.status = run_dialogue(*run);
        o.warnings = run->io.warnings();
    }
    o.out = console.out;
    o.err = console.err;
    if (dir.exists("HALOUT.DAT")) o.halout = dir.get("HALOUT.DAT");
    if (dir.exists("DERRUN.DAT")) o.derrun = dir.get("DERRUN.DAT");
    if (dir.exists("DERRUN.GAS")) o.derrun_gas = dir.get("DERRUN.GAS");
    return o;
}

// One run of the answers with the typical data files.
Outcome run_typical(const std::string& answers, bool warnings, bool at_terminal = false) {
    return run_with(typical("KESTOBAN.QVN"), typical("GAS.STO"), answers, warnings, at_terminal);
}

// Warnings go to the error stream only: the console and the files are those
// of the same answers without them.
TEST(Warnings, DecimalCommaAndMenuAnswers) {
    const struct {
        int line;
        const char* answer;
        std::string warning;  // empty: none
    } cases[] = {
        {41, "8,65 20,0",
         "halmor: warning: the answer \"8,65 20,0\" to \"Input pH and temperature in deg. C.\" (answer line 41) "
         "was read as 8 and 65; a comma separates values, so type decimals with a point\n"},
        {41, "8,65",
         "halmor: warning: the answer \"8,65\" to \"Input pH and temperature in deg. C.\" (answer line 41) was "
         "read as 8 and 65; a comma separates values, so type decimals with a point\n"},
        {7, "35,5",
         "halmor: warning: the answer \"35,5\" to \"SO4--\" (answer line 7) was read as 35; a comma separates "
         "values, so type decimals with a point\n"},
        {41, "7.5,25", ""},             // two values for two: as meant
        {6, "1250  Cl- lab 4471", ""},  // a comment after the amount
        {43, "3", "halmor: warning: the menu answer \"3\" at answer line 43 acts as 1 (DERANT-QVN)\n"},
        {43, "12",
         "halmor: warning: the menu answer \"12\" at answer line 43 is taken as 1 (DERANT-QVN): the menu reads the "
         "first column only\n"},
        {43, "", "halmor: warning: the empty menu answer at answer line 43 is taken as 0 (Quit)\n"},
        {43, " 2",
         "halmor: warning: the menu answer \" 2\" at answer line 43 is taken as 0 (Quit): the menu reads the first "
         "column only\n"},
        {43, "1   DERRUN for the speciation run", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string answers = typical_answers_with(c.line, c.answer);
        const Outcome quiet = run_typical(answers, false);
        const Outcome told = run_typical(answers, true);
        EXPECT_EQ(told.status, 0);
        EXPECT_EQ(quiet.err, "");
        EXPECT_EQ(told.err, c.warning);
        // The run keeps each warning as the line tells it, without the program's name.
        EXPECT_TRUE(quiet.warnings.empty());
        std::string kept;
        for (const std::string& w : told.warnings) kept += "halmor: warning: " + w + "\n";
        EXPECT_EQ(kept, c.warning);
        EXPECT_EQ(told.out, quiet.out);
        EXPECT_EQ(told.halout, quiet.halout);
        EXPECT_EQ(told.derrun, quiet.derrun);
    }
}

// At a terminal an answer that is no number gets a note and the same
// question again; the run then goes on as if the right answer had been typed
// first. From a file the run ends at once with the diagnostic.
TEST(AskedAgain, AtATerminalOnly) {
    const std::string ph_prompt = "\n\n\n    Input pH and temperature in deg. C.\n\n";
    const std::string form_prompt = "    Carbonates as: CO3(1), HCO3(2), H2CO3(3), CO2(4), C(5) ?\n";
    const struct {
        int line;
        std::string answers;
        std::string prompt;  // shown once more
        std::string note;
        std::string diagnostic;  // from a file
    } cases[] = {
        {41, "7.0 20.0C\n7.0 25.0", ph_prompt,
         "halmor: not a number: \"20.0C\"; please type the answer again\n",
         "halmor: not a number: \"20.0C\" at answer line 41, in reply to \"Input pH and temperature in deg. C.\""},
        {9, "HCO3\n2", form_prompt, "halmor: not an integer: \"HCO3\"; please type the answer again\n",
         "halmor: not an integer: \"HCO3\" at answer line 9, in reply to \"Carbonates as: CO3(1), HCO3(2), H2CO3(3), "
         "CO2(4), C(5) ?\""},
        // The bad value after a good one: both are typed again.
        {41, "9.9 x\n7.0 25.0", ph_prompt, "halmor: not a number: \"x\"; please type the answer again\n",
         "halmor: not a number: \"x\" at answer line 41"},
    };
    const std::string console = typical("expected/console.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const std::string answers = typical_answers_with(c.line, c.answers);
        const Outcome at_terminal = run_typical(answers, false, true);
        EXPECT_EQ(at_terminal.status, 0);
        EXPECT_EQ(at_terminal.err, c.note);
        const std::size_t at = console.find(c.prompt);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at_terminal.out, console.substr(0, at + c.prompt.size()) + console.substr(at));
        EXPECT_EQ(at_terminal.halout, typical("expected/HALOUT.DAT"));
        EXPECT_EQ(at_terminal.derrun, typical("expected/DERRUN.DAT"));

        const Outcome from_file = run_typical(answers, false, false);
        EXPECT_EQ(from_file.status, 2);
        EXPECT_TRUE(from_file.err.starts_with(c.diagnostic)) << from_file.err;
    }
}

// At a terminal an answer with a comma between digits is not taken: a note
// tells how it would be read and what to type for each meaning, and the same
// question comes again (the banner is not shown again with the first one).
TEST(AskedAgain, DecimalCommaAtATerminal) {
    const std::string index_prompt =
        "\n\n    Enter highest index number of component species from KESTOBAN file;\n"
        "     e.g. if your system does not inculde any species with an index number\n"
        "     greater than 32 (NH4+), enter 32 to spare yourself from having to\n"
        "     enter all of the others after NH4+. Max index value is currently 70.\n\n";
    const std::string ph_prompt = "\n\n\n    Input pH and temperature in deg. C.\n\n";
    const struct {
        int line;
        std::string answers;
        std::string prompt;  // shown once more
        std::string note;
    } cases[] = {
        {41, "8,65\n7.0 25.0", ph_prompt,
         "halmor: \"8,65\" has a comma between digits and would be read as 8 and 65; please type the answer again, "
         "with 8.65 for a decimal or 8 65 for two values\n"},
        {41, "8,65 250\n7.0 25.0", ph_prompt,
         "halmor: \"8,65 250\" has a comma between digits and would be read as 8 and 65; please type the answer "
         "again, with 8.65 for a decimal or 8 65 for two values\n"},
        {7, "35,5\n35.5", "    SO4--   \n",
         "halmor: \"35,5\" has a comma between digits and would be read as 35; please type the answer again, with "
         "35.5 for a decimal or 35 5 for two values\n"},
        {1, "3,2\n32", index_prompt,
         "halmor: \"3,2\" has a comma between digits and would be read as 3; please type the answer again, with 3.2 "
         "for a decimal or 3 2 for two values\n"},
        {1, "abc\n32", index_prompt, "halmor: not an integer: \"abc\"; please type the answer again\n"},
    };
    const std::string console = typical("expected/console.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const Outcome at_terminal = run_typical(typical_answers_with(c.line, c.answers), true, true);
        EXPECT_EQ(at_terminal.status, 0);
        EXPECT_EQ(at_terminal.err, c.note);
        const std::size_t at = console.find(c.prompt);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at_terminal.out, console.substr(0, at + c.prompt.size()) + console.substr(at));
        EXPECT_EQ(at_terminal.halout, typical("expected/HALOUT.DAT"));
        EXPECT_EQ(at_terminal.derrun, typical("expected/DERRUN.DAT"));
    }

    // The gas dialogue's coupling figures, two values in one answer, likewise.
    const fs::path guide = kGasAdded.parent_path();
    const Outcome gas = run_with(read_file(guide / "KESTOBAN.QVN"), read_file(guide / "GAS.STO"),
                                 answers_with(kGasAdded, 53, "0,0045 0,9952\n0.0045 0.9952"), true, true);
    EXPECT_EQ(gas.status, 0);
    EXPECT_EQ(gas.err,
              "halmor: \"0,0045 0,9952\" has a comma between digits and would be read as 0 and 0045; please type the "
              "answer again, with 0.0045 for a decimal or 0 0045 for two values\n");
    const std::string coupling_prompt =
        "\n\n    Input weight fraction of total gas in total discharge and\n"
        "          mole fraction of H2O gas in total gas\n\n";
    const std::string gas_console = read_file(kGasAdded / "expected" / "console.txt");
    const std::size_t at = gas_console.find(coupling_prompt);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(gas.out, gas_console.substr(0, at + coupling_prompt.size()) + gas_console.substr(at));
    EXPECT_EQ(gas.halout, read_file(kGasAdded / "expected" / "HALOUT.DAT"));
    EXPECT_EQ(gas.derrun_gas, read_file(kGasAdded / "expected" / "DERRUN.GAS"));
}

// A diagnostic is one line of at most 300 characters; a quoted answer is cut
// with "..." and its control bytes and invalid UTF-8 are escaped.
TEST(Diagnostics, QuoteAnswersSafely) {
    const struct {
        std::string answer;
        std::string quoted;
    } cases[] = {
        {std::string(100000, '9') + "x", "\"" + std::string(57, '9') + "...\""},
        {"\x1b[2J\x07\x0b\x0c", "\"\\x1b[2J\\x07\\x0b\\x0c\""},
        {"12\xff\xfe", "\"12\\xff\\xfe\""},
        {"25\xc2\xb0" "C", "\"25\xc2\xb0" "C\""},  // valid UTF-8 stays as it is
    };
    for (const auto& c : cases) {
        const Outcome o = run_typical(c.answer + "\n", false);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
        EXPECT_LE(o.err.size(), 301u);
        EXPECT_NE(o.err.find("not an integer: " + c.quoted + " at answer line 1,"), std::string::npos) << o.err;
    }
}

}  // namespace
}  // namespace halmor::test
