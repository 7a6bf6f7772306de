// The run-file dialogue and the two writers, driven directly over a run whose
// records hold a converted analysis (and, where a test says so, a recombined
// one). Expected lines are put together field by field from the layouts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/failure.hpp"
#include "run/run.hpp"
#include "runfiles/run_files.hpp"
#include "support/console_text.hpp"
#include "support/file_text.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

using test::DirectRun;
using test::kAnother;
using test::kGasQuestion;
using test::kMenu;
using test::kMixingQuestion;
using test::kMtrysEntry;
using test::kMtrysQuestion;
using test::kRememberDerrun;
using test::kRememberEdit;
using test::kRememberPluvrun;
using test::kTrialCl;
using test::kTrialHAtPh7;
using test::kTrialOther;
using test::kTrialWater;
using test::lf;

// Line 5 of the equilibrium file at pH 7 (0.0 in the gas variant) and 25 deg. C.
const std::string kDerLine5 =
    " 0.100E-11  7.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ";
const std::string kDerLine5Gas =
    " 0.100E-11  0.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ";

// Species rows of the water analysis set up below, without trial molality,
// gamma (and mixer) fields.
struct Row {
    int slot;
    const char* name;   // as the A12 field shows it
    std::string total;  // E19.12
};
const std::vector<Row> kPlainRows = {
    {1, "H+", " 0.000000000000E+00"},
    {2, "H2O", " 0.875000000000E+00"},
    {3, "Cl-", " 0.125000000000E-01"},
    {5, "HCO3-", " 0.250000000000E-02"},
    {15, "Longname(aq)", " 0.400000000000E-03"},  // the 15-character name cut to 12
};
const std::vector<Row> kGasRows = {
    {1, "H+", " 0.150000000000E-02"},
    {2, "H2O", " 0.900000000000E+00"},
    {3, "Cl-", " 0.125000000000E-01"},
    {6, "HS-", "-0.123000000000E-02"},  // a subtraction left it negative
};

std::string rows(const std::vector<Row>& r, const std::vector<std::string>& trial, bool mixing) {
    std::string s;
    for (std::size_t i = 0; i < r.size(); ++i)
        s += test::run_file_row(r[i].slot, r[i].name, r[i].total, trial[i], mixing);
    return s;
}

const std::vector<std::string> kPlainTrials = {kTrialHAtPh7, kTrialWater, kTrialCl, kTrialOther, kTrialOther};
const std::vector<std::string> kGasTrials = {kTrialHAtPh7, kTrialWater, kTrialCl, kTrialOther};

const char* const kTitle = "Well 7 water";

// One set of the equilibrium file over the water analysis, and over the
// recombined composition.
std::string derrun(const std::string& line5, const std::vector<std::string>& trials) {
    return test::derrun_set(kTitle, "", line5, rows(kPlainRows, trials, false));
}
std::string derrun_gas(const std::vector<std::string>& trials) {
    return test::derrun_set(kTitle, "", kDerLine5Gas, rows(kGasRows, trials, false));
}

// One set of the mixing file over the water analysis, and over the
// recombined composition.
std::string pluvrun(const std::string& line5, const std::string& line8) {
    return test::pluvrun_set(kTitle, "", line5, line8, rows(kPlainRows, kPlainTrials, true));
}
std::string pluvrun_gas(const std::string& line5, const std::string& line8) {
    return test::pluvrun_set(kTitle, "", line5, line8, rows(kGasRows, kGasTrials, true));
}

class RunFiles : public ::testing::Test, protected DirectRun {
protected:
    RunFiles() {
        Records& r = run.rec;
        r.autre.title[1] = "Well 7 w";
        r.autre.title[2] = "ater";
        r.autre.ph = 7.0;
        r.autre.tempc = 25.0;
        r.spec.spname[1] = "H+";
        r.spec.spname[2] = "H2O";
        r.spec.spname[3] = "Cl-";
        r.spec.spname[5] = "HCO3-";
        r.spec.spname[6] = "HS-";
        r.spec.spname[15] = "Longname(aq)xyz";

        r.autre.npres = 5;
        const int il[] = {1, 2, 3, 5, 15};
        const double xm[] = {0.0, 0.875, 0.0125, 0.0025, 4.0e-4};
        for (int j = 1; j <= 5; ++j) {
            r.spec.ilist[j] = il[j - 1];
            r.spec.xmol[il[j - 1]] = xm[j - 1];
        }
        // A recombined composition, offered only when a test sets npgas.
        const int rl[] = {1, 2, 3, 6};
        const double rm[] = {1.5e-3, 0.9, 0.0125, -1.23e-3};
        for (int j = 1; j <= 4; ++j) {
            r.gases.rlist[j] = rl[j - 1];
            r.gases.rmol[rl[j - 1]] = rm[j - 1];
        }
    }

    void with_recombination() { run.rec.autre.npgas = 4; }

    // One entry to the dialogue with these answers; every answer must be taken.
    void files_with(const std::string& answers) {
        console.add_answers(answers);
        files(run.io, run.rec, run.par);
        EXPECT_EQ(console.unread(), "") << "answers left unread";
    }

    std::string file(std::string_view name) {
        run.io.end_of_run();
        return dir.get(name);
    }
};

TEST_F(RunFiles, EquilibriumFilePlainAndGas) {
    with_recombination();
    files_with("1\nY\n\nN\n");

    EXPECT_EQ(out(), kMenu + kGasQuestion + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother);
    EXPECT_EQ(file("DERRUN.DAT"), derrun(kDerLine5, kPlainTrials));
    EXPECT_EQ(file("DERRUN.GAS"), derrun_gas(kGasTrials));
    EXPECT_FALSE(dir.exists("PLUVRUN.DAT"));
    EXPECT_FALSE(dir.exists("PLUVRUN.GAS"));
}

TEST_F(RunFiles, MixingFilePlainAndGas) {
    with_recombination();
    files_with("2\ny\n\n500 0.01 1\nN\n");

    EXPECT_EQ(out(), kMenu + kGasQuestion + kMtrysQuestion + kMixingQuestion + kRememberPluvrun + kRememberEdit +
                             kAnother);
    const std::string line8 = "     0.1000E-01      1.000          0.000    ";
    EXPECT_EQ(file("PLUVRUN.DAT"),
              pluvrun(" 0.100E-11 7.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ", line8));
    EXPECT_EQ(file("PLUVRUN.GAS"),
              pluvrun_gas(" 0.100E-11 0.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ",
                          line8));
    EXPECT_FALSE(dir.exists("DERRUN.DAT"));
}

// PFLUID in its G9.4 field and SINC in its G14.4 field, at the edges of their forms.
struct MixingValues {
    const char* answer;
    const char* pfluid;  // G9.4 field of line 5
    const char* line8;
};

class MixingFileValues : public RunFiles, public ::testing::WithParamInterface<MixingValues> {};

TEST_P(MixingFileValues, Lines5And8) {
    const MixingValues& c = GetParam();
    files_with(std::string("2\n\n") + c.answer + "\nN\n");
    std::istringstream f(file("PLUVRUN.DAT"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[4], std::string(" 0.100E-11 7.000     ") + c.pfluid +
                            " 25.00     0.000     0.0000000     0.000     0.000    \r");
    EXPECT_EQ(lines[7], std::string(c.line8) + "\r");
}

INSTANTIATE_TEST_SUITE_P(
    RunFiles, MixingFileValues,
    ::testing::Values(
        // 6000 is below 10**4: fixed form in the first five columns.
        MixingValues{"6000 0.01 1", "6000.    ", "     0.1000E-01      1.000          0.000    "},
        // Below 0.1: exponent form, with no room for the leading 0. SINC 0 is fixed form.
        MixingValues{"0.01 0 1", ".1000E-01", "      0.000          1.000          0.000    "},
        // The minus sign needs a tenth column: asterisks.
        MixingValues{"-0.01 0.01 1", "*********", "     0.1000E-01      1.000          0.000    "}));

// igfile is asked only after a recombination and is reset at every pass.
TEST_F(RunFiles, GasQuestionOnlyAfterRecombination) {
    files_with("1\n\nN\n");
    EXPECT_EQ(out(), kMenu + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother);
    EXPECT_EQ(file("DERRUN.DAT"), derrun(kDerLine5, kPlainTrials));
    EXPECT_FALSE(dir.exists("DERRUN.GAS"));
}

TEST_F(RunFiles, GasVariantWantedPassByPass) {
    with_recombination();
    // Gas variant in the first pass, not in the second; an empty answer is no.
    files_with("1\nY\n\nY\n1\n\n\nN\n");
    const std::string set = derrun(kDerLine5, kPlainTrials);
    EXPECT_EQ(file("DERRUN.DAT"), set + set);
    EXPECT_EQ(file("DERRUN.GAS"), derrun_gas(kGasTrials));
}

// Only N or n leads to the entry of trial molalities.
TEST_F(RunFiles, MtrysEntryOnlyOnNo) {
    struct Case {
        const char* answer;
        bool entry;
    };
    for (const Case c : {Case{"N", true}, Case{"n", true}, Case{"no thanks", true}, Case{"Y", false},
                         Case{"y", false}, Case{"", false}, Case{" N", false}, Case{"x", false}}) {
        SCOPED_TRACE(c.answer);
        std::string answers = std::string("1\n") + c.answer + "\n";
        if (c.entry) answers += "1\n2\n3\n4\n5\n";
        DirectRun d(answers + "N\n");
        d.run.rec = run.rec;
        files(d.run.io, d.run.rec, d.run.par);
        d.run.io.end_of_run();
        EXPECT_EQ(d.out().find("Okay, then input MTRYS now") != std::string::npos, c.entry);
        const std::vector<std::string> trials =
            c.entry ? std::vector<std::string>{" 0.100000000000E+01", " 0.200000000000E+01", " 0.300000000000E+01",
                                               " 0.400000000000E+01", " 0.500000000000E+01"}
                    : kPlainTrials;
        EXPECT_EQ(d.dir.get("DERRUN.DAT"), derrun(kDerLine5, trials));
    }
}

// The slots offered are those of the water analysis, also when the gas
// variant follows; a value typed for slot 1 is written in that pass.
TEST_F(RunFiles, MtrysEntryOverWaterSlots) {
    with_recombination();
    files_with("1\nY\nN\n1e-3\n2\n3E-4\n4.0e-5\n5e-6\nN\n");
    EXPECT_EQ(out(), kMenu + kGasQuestion + kMtrysQuestion + kMtrysEntry +
                             lf({" 1 H+      ", " 2 H2O     ", " 3 Cl-     ", " 5 HCO3-   ", "15 Longname"}) +
                             kRememberDerrun + kRememberEdit + kAnother);
    const std::string t1 = " 0.100000000000E-02";
    const std::string t2 = " 0.200000000000E+01";
    const std::string t3 = " 0.300000000000E-03";
    EXPECT_EQ(file("DERRUN.DAT"),
              derrun(kDerLine5, {t1, t2, t3, " 0.400000000000E-04", " 0.500000000000E-05"}));
    // Slot 6 is not in the water analysis: its default stays.
    EXPECT_EQ(file("DERRUN.GAS"), derrun_gas({t1, t2, t3, kTrialOther}));
}

// pH, temperature and MTRYS(1) are taken on entry, not on every pass; typed
// values stay for later passes and later entries; an older file is replaced
// and every further set follows the earlier ones.
TEST_F(RunFiles, ValuesKeptAcrossPassesAndEntries) {
    dir.put("DERRUN.DAT", std::string(5000, 'x') + "\r\n");

    // Entry 1: pass 1 types the trial molalities, pass 2 keeps them.
    files_with("1\nN\n0.5\n2\n0.25\n0.125\n1e-9\nY\n1\n\nN\n");
    // Entry 2 with another pH and temperature: only slot 1 is set again.
    run.rec.autre.ph = 8.0;
    run.rec.autre.tempc = 30.0;
    files_with("1\n\nN\n");

    const std::vector<std::string> typed = {" 0.500000000000E+00", " 0.200000000000E+01", " 0.250000000000E+00",
                                            " 0.125000000000E+00", " 0.100000000000E-08"};
    std::vector<std::string> entry2 = typed;
    entry2[0] = " 0.100000000000E-07";
    EXPECT_EQ(file("DERRUN.DAT"),
              derrun(kDerLine5, typed) + derrun(kDerLine5, typed) +
                  derrun(" 0.100E-11  8.00      0.00      0.00      30.0      0.00     0.100E-20  1.00    ", entry2));
}

TEST_F(RunFiles, MenuZeroStopsWithoutReminder) {
    files_with("7\n0\n");
    EXPECT_EQ(out(), kMenu + kMenu);
}

TEST_F(RunFiles, MalformedAnswersEndTheRun) {
    struct Case {
        const char* answers;
        io::FailureKind kind;
        std::string console;
    };
    for (const Case& c : {Case{"x\n", io::FailureKind::MalformedField, kMenu},
                          Case{"2\n\n500 abc 1\n", io::FailureKind::MalformedValue,
                               kMenu + kMtrysQuestion + kMixingQuestion},
                          Case{"2\n\n500 0.01\n", io::FailureKind::EndOfInput, kMenu + kMtrysQuestion + kMixingQuestion},
                          Case{"1\n", io::FailureKind::EndOfInput, kMenu + kMtrysQuestion}}) {
        SCOPED_TRACE(c.answers);
        DirectRun d(c.answers);
        d.run.rec = run.rec;
        try {
            files(d.run.io, d.run.rec, d.run.par);
            ADD_FAILURE() << "the run went on";
        } catch (const io::Failure& f) {
            EXPECT_EQ(f.kind(), c.kind);
            EXPECT_NE(f.message().find("answer"), std::string::npos) << f.message();
        }
        EXPECT_EQ(d.out(), c.console);
        EXPECT_FALSE(d.dir.exists("PLUVRUN.DAT"));
    }
}

}  // namespace
}  // namespace halmor
