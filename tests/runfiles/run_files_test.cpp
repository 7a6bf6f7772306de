// The run-file dialogue and the two writers, driven directly over a run whose
// records hold a converted analysis (and, where a test says so, a recombined
// one). Expected lines are put together field by field from the layouts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/failure.hpp"
#include "app/run.hpp"
#include "runfiles/run_files.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

using test::crlf;
using test::lf;
using test::Scratch;

std::string pad80(std::string s) {
    s.resize(80, ' ');
    return s;
}

// Console text as shown: every written line without its control column.
const std::string kMenu = lf({"", "", "    Enter the appropriate number to create an input file for:",
                              "    DERANT-QVN (1) or PLUV-QVN (2), or to Quit (0)", ""});
const std::string kGasQuestion = lf({"", "", "    Do you also want a file including the data with GAS ?", ""});
const std::string kMtrysQuestion = lf({"", "", "    Do you want default values for MTRYS ?", ""});
const std::string kMtrysEntry = lf({"", "", "    Okay, then input MTRYS now ", ""});
const std::string kMixingQuestion =
    lf({"", "", "    Enter fluid pressure (PFLUID), increment size (SINC), and run limit (SLIM)", ""});
const std::string kRememberDerrun =
    lf({"", "  REMEMBER: To force equilibration with any minerals,", "    you must add that info to DERRUN file.", ""});
const std::string kRememberPluvrun =
    lf({"", "  REMEMBER: Info for mixing options must be added to PLUVRUN file by editing",
        "    (reactant composition, mixer fraction, mixer fluid temp, etc.)", ""});
const std::string kRememberEdit = lf({"  REMEMBER: If you'd like conditions other than liquid-vapor",
                                      "    saturation, parameter hiP:1 must be reset to unity, and",
                                      "    PFLUID >= 1.0, < 6000.0 must be specified.", "",
                                      "    Other parameters may also be edited by hand."});
const std::string kAnother = lf({"", "  Do you want to create another file ?", ""});

// Header lines of the equilibrium file, title lines excluded.
std::string derrun_head(const std::string& line5) {
    return crlf({"", "<  eprc  ><   pH   ><  unact >< alkaln >< tempc  ><   rm   >< pr_min >< pfluid >", line5, "",
                 "     l/v:0         i  chg    n ichg    i igeo   it         a",
                 "     hiP:1 nmtt step  bal loop  bal sunk thrm  ref neut watr",
                 "         0    1    0    0   70    3    0    1    0    0    0", "",
                 " saq> <   name   ><   total moles   ><  trial molality ><       gamma     >"});
}
const std::string kDerrunTail = crlf({"", "< force equil. with>  ieq>  log act>"});

// Lines 3 to 17 of the mixing file.
std::string pluvrun_head(const std::string& line5, const std::string& line8) {
    return crlf({"", "<  erpc  ><   pH   >< pfluid ><  temp  ><  tempc ><  volbox-1  ><rhofresh>< rhoroc >", line5, "",
                 "< step increm >< step limit  >< total mixer >", line8, "",
                 "<  enth  >< senth  >< denth  >< totwat >< solmin ><   rm   ><  aqgrm >< suprnt >",
                 "  0.00      0.00      0.00      90.0      0.00      0.00      0.00     0.100E-19", "",
                 "l/v:0  chg    i    i    n    i  lim         i   it    i    i   in incr  min         a  min",
                 "hiP:1  bal frac punc loop step  sol looc enth  ref deal psat crem    P solv neut watr  chg",
                 "    0    3    0    1   70    0    1    0    0    0    0    1    0    0    0    0    0    0", "",
                 " saq> <   name   ><   total moles   >< species molality><       gamma     ><   mixer moles   >"});
}
const std::string kPluvrunTail =
    crlf({"", "<     minerals     >  < min trial moles>", "", "<    reactants     >  <     wt. pct.   ><  ppm? >", "",
          "< mins to suppress >", "", "< don't fractionate>", "", "<  T-P curve data  >"});

// Line 5 of the equilibrium file at pH 7 (0.0 in the gas variant) and 25 deg. C.
const std::string kDerLine5 =
    " 0.100E-11  7.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ";
const std::string kDerLine5Gas =
    " 0.100E-11  0.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ";

// Trial molalities in E19.12: 10**(-7), water, and the widened single
// defaults of slot 3 (1.0E-4) and of slots 4..70 (1.0E-7).
const std::string kTrialH = " 0.100000000000E-06";
const std::string kTrialWater = " 0.100000000000E+01";
const std::string kTrialCl = " 0.999999974738E-04";
const std::string kTrialOther = " 0.100000001169E-06";
const std::string kGamma = "  1.00000000000    ";
const std::string kMixer = "  0.00000000000    ";

// Species rows of the water analysis set up below, without gamma (and mixer) fields.
struct Row {
    std::string head;   // I5, 1X, A12
    std::string total;  // E19.12
};
const std::vector<Row> kPlainRows = {
    {"    1 H+          ", " 0.000000000000E+00"},
    {"    2 H2O         ", " 0.875000000000E+00"},
    {"    3 Cl-         ", " 0.125000000000E-01"},
    {"    5 HCO3-       ", " 0.250000000000E-02"},
    {"   15 Longname(aq)", " 0.400000000000E-03"},  // the 15-character name cut to 12
};
const std::vector<Row> kGasRows = {
    {"    1 H+          ", " 0.150000000000E-02"},
    {"    2 H2O         ", " 0.900000000000E+00"},
    {"    3 Cl-         ", " 0.125000000000E-01"},
    {"    6 HS-         ", "-0.123000000000E-02"},  // a subtraction left it negative
};

std::string rows(const std::vector<Row>& r, const std::vector<std::string>& trial, bool mixing) {
    std::string s;
    for (std::size_t i = 0; i < r.size(); ++i)
        s += r[i].head + r[i].total + trial[i] + kGamma + (mixing ? kMixer : "") + "\r\n";
    return s;
}

const std::vector<std::string> kPlainTrials = {kTrialH, kTrialWater, kTrialCl, kTrialOther, kTrialOther};
const std::vector<std::string> kGasTrials = {kTrialH, kTrialWater, kTrialCl, kTrialOther};

const std::string kTitle = crlf({pad80("Well 7 water"), pad80("")});

std::string derrun(const std::string& line5, const std::vector<std::string>& trials) {
    return kTitle + derrun_head(line5) + rows(kPlainRows, trials, false) + kDerrunTail;
}

class RunFiles : public ::testing::Test {
protected:
    RunFiles() {
        run.io.connect_console(5, 6);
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

    enum class Ended { Returned, Stopped };

    // One entry to the dialogue with these answers; every answer must be taken.
    Ended files_with(const std::string& answers) {
        in.clear();
        in.str(answers);
        Ended e = Ended::Returned;
        try {
            files(run);
        } catch (const Stop&) {
            e = Ended::Stopped;
        }
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "answers left unread";
        return e;
    }

    std::string file(std::string_view name) {
        run.io.close_all();
        return dir.get(name);
    }

    Scratch dir;
    std::istringstream in;
    std::ostringstream out;
    halmor::Run run{in, out, dir.path()};
};

TEST_F(RunFiles, EquilibriumFilePlainAndGas) {
    with_recombination();
    EXPECT_EQ(files_with("1\nY\n\nN\n"), Ended::Returned);

    EXPECT_EQ(out.str(), kMenu + kGasQuestion + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother);
    EXPECT_EQ(file("DERRUN.DAT"), derrun(kDerLine5, kPlainTrials));
    EXPECT_EQ(file("DERRUN.GAS"),
              kTitle + derrun_head(kDerLine5Gas) + rows(kGasRows, kGasTrials, false) + kDerrunTail);
    EXPECT_FALSE(dir.exists("PLUVRUN.DAT"));
    EXPECT_FALSE(dir.exists("PLUVRUN.GAS"));
}

TEST_F(RunFiles, MixingFilePlainAndGas) {
    with_recombination();
    EXPECT_EQ(files_with("2\ny\n\n500 0.01 1\nN\n"), Ended::Returned);

    EXPECT_EQ(out.str(), kMenu + kGasQuestion + kMtrysQuestion + kMixingQuestion + kRememberPluvrun + kRememberEdit +
                             kAnother);
    const std::string line8 = "     0.1000E-01      1.000          0.000    ";
    EXPECT_EQ(file("PLUVRUN.DAT"),
              kTitle +
                  pluvrun_head(
                      " 0.100E-11 7.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ", line8) +
                  rows(kPlainRows, kPlainTrials, true) + kPluvrunTail);
    EXPECT_EQ(file("PLUVRUN.GAS"),
              kTitle +
                  pluvrun_head(
                      " 0.100E-11 0.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ", line8) +
                  rows(kGasRows, kGasTrials, true) + kPluvrunTail);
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
    EXPECT_EQ(files_with("1\n\nN\n"), Ended::Returned);
    EXPECT_EQ(out.str(), kMenu + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother);
    EXPECT_EQ(file("DERRUN.DAT"), derrun(kDerLine5, kPlainTrials));
    EXPECT_FALSE(dir.exists("DERRUN.GAS"));
}

TEST_F(RunFiles, GasVariantWantedPassByPass) {
    with_recombination();
    // Gas variant in the first pass, not in the second; an empty answer is no.
    EXPECT_EQ(files_with("1\nY\n\nY\n1\n\n\nN\n"), Ended::Returned);
    const std::string set = derrun(kDerLine5, kPlainTrials);
    EXPECT_EQ(file("DERRUN.DAT"), set + set);
    EXPECT_EQ(file("DERRUN.GAS"),
              kTitle + derrun_head(kDerLine5Gas) + rows(kGasRows, kGasTrials, false) + kDerrunTail);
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
        Scratch d;
        std::istringstream i;
        std::ostringstream o;
        halmor::Run r(i, o, d.path());
        r.io.connect_console(5, 6);
        r.rec = run.rec;
        std::string answers = std::string("1\n") + c.answer + "\n";
        if (c.entry) answers += "1\n2\n3\n4\n5\n";
        i.str(answers + "N\n");
        files(r);
        r.io.close_all();
        EXPECT_EQ(o.str().find("Okay, then input MTRYS now") != std::string::npos, c.entry);
        const std::vector<std::string> trials =
            c.entry ? std::vector<std::string>{" 0.100000000000E+01", " 0.200000000000E+01", " 0.300000000000E+01",
                                               " 0.400000000000E+01", " 0.500000000000E+01"}
                    : kPlainTrials;
        EXPECT_EQ(d.get("DERRUN.DAT"), derrun(kDerLine5, trials));
    }
}

// The slots offered are those of the water analysis, also when the gas
// variant follows; a value typed for slot 1 is written in that pass.
TEST_F(RunFiles, MtrysEntryOverWaterSlots) {
    with_recombination();
    EXPECT_EQ(files_with("1\nY\nN\n1e-3\n2\n3E-4\n4.0e-5\n5e-6\nN\n"), Ended::Returned);
    EXPECT_EQ(out.str(), kMenu + kGasQuestion + kMtrysQuestion + kMtrysEntry +
                             lf({" 1 H+      ", " 2 H2O     ", " 3 Cl-     ", " 5 HCO3-   ", "15 Longname"}) +
                             kRememberDerrun + kRememberEdit + kAnother);
    const std::string t1 = " 0.100000000000E-02";
    const std::string t2 = " 0.200000000000E+01";
    const std::string t3 = " 0.300000000000E-03";
    EXPECT_EQ(file("DERRUN.DAT"),
              derrun(kDerLine5, {t1, t2, t3, " 0.400000000000E-04", " 0.500000000000E-05"}));
    // Slot 6 is not in the water analysis: its default stays.
    EXPECT_EQ(file("DERRUN.GAS"),
              kTitle + derrun_head(kDerLine5Gas) + rows(kGasRows, {t1, t2, t3, kTrialOther}, false) + kDerrunTail);
}

// pH, temperature and MTRYS(1) are taken on entry, not on every pass; typed
// values stay for later passes and later entries; an older file is replaced
// and every further set follows the earlier ones.
TEST_F(RunFiles, ValuesKeptAcrossPassesAndEntries) {
    dir.put("DERRUN.DAT", std::string(5000, 'x') + "\r\n");

    // Entry 1: pass 1 types the trial molalities, pass 2 keeps them.
    EXPECT_EQ(files_with("1\nN\n0.5\n2\n0.25\n0.125\n1e-9\nY\n1\n\nN\n"), Ended::Returned);
    // Entry 2 with another pH and temperature: only slot 1 is set again.
    run.rec.autre.ph = 8.0;
    run.rec.autre.tempc = 30.0;
    EXPECT_EQ(files_with("1\n\nN\n"), Ended::Returned);

    const std::vector<std::string> typed = {" 0.500000000000E+00", " 0.200000000000E+01", " 0.250000000000E+00",
                                            " 0.125000000000E+00", " 0.100000000000E-08"};
    std::vector<std::string> entry2 = typed;
    entry2[0] = " 0.100000000000E-07";
    EXPECT_EQ(file("DERRUN.DAT"),
              derrun(kDerLine5, typed) + derrun(kDerLine5, typed) +
                  derrun(" 0.100E-11  8.00      0.00      0.00      30.0      0.00     0.100E-20  1.00    ", entry2));
}

TEST_F(RunFiles, MenuZeroStopsWithoutReminder) {
    EXPECT_EQ(files_with("7\n0\n"), Ended::Stopped);
    EXPECT_EQ(out.str(), kMenu + kMenu);
}

TEST_F(RunFiles, MalformedAnswersEndTheRun) {
    struct Case {
        const char* answers;
        FailureKind kind;
        std::string console;
    };
    for (const Case& c : {Case{"x\n", FailureKind::MalformedField, kMenu},
                          Case{"2\n\n500 abc 1\n", FailureKind::MalformedValue,
                               kMenu + kMtrysQuestion + kMixingQuestion},
                          Case{"2\n\n500 0.01\n", FailureKind::EndOfInput, kMenu + kMtrysQuestion + kMixingQuestion},
                          Case{"1\n", FailureKind::EndOfInput, kMenu + kMtrysQuestion}}) {
        SCOPED_TRACE(c.answers);
        Scratch d;
        std::istringstream i(c.answers);
        std::ostringstream o;
        halmor::Run r(i, o, d.path());
        r.io.connect_console(5, 6);
        r.rec = run.rec;
        try {
            files(r);
            ADD_FAILURE() << "the run went on";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), c.kind);
            EXPECT_EQ(f.unit(), 5);
        }
        EXPECT_EQ(o.str(), c.console);
        EXPECT_FALSE(d.exists("PLUVRUN.DAT"));
    }
}

}  // namespace
}  // namespace halmor
