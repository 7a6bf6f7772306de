// Whole runs that end in the run-file dialogue: the typical run with its
// equilibrium file, the mixing file chosen twice, and the menu answers.
// Totals are worked out here from the typed amounts and the weights by the
// conversion arithmetic; their E19.12 strings come from e_field.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "support/console_text.hpp"
#include "support/databases.hpp"
#include "support/file_text.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {
namespace {

double parse(const std::string& s) {
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

const std::string kDerrunPass = kMenu + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother;

// The console from the run-file menu on.
std::string after_results(const std::string& console) {
    const std::string mark = "    Okay... I have some results for you\n\n";
    const std::size_t at = console.find(mark);
    return at == std::string::npos ? "<no results line>" : console.substr(at + mark.size());
}

// ---------------------------------------------------------------------------
// A three-species database and a short ppm analysis: 1000 ppm Cl-, pH 7, 25 C.

std::string small_database() {
    return lf({"sample database, three components", species_line("H+", "1", "1.00794"),
               species_line("H2O", "0", "18.01528"), species_line("Cl-", "-1", "35.45270"),
               species_line("Na+", "1", "22.98977")});
}

std::string small_run(const std::string& title) {
    return "3\n" + title + "\n\nN\n1\n1000\n\nN\n7.0 25.0\nN\n";
}

// Water (1000000 - 1000) / 1000000 kg; Cl- (1000 * 1000) / (35.4527 * 1000000) mol.
const std::string kWater = " 0.999000000000E+00";
const std::string kCl = " 0.282065963946E-01";

std::string small_rows(const std::string& t1, const std::string& t2, const std::string& t3, bool mixing) {
    return run_file_row(1, "H+", " 0.000000000000E+00", t1, mixing) + run_file_row(2, "H2O", kWater, t2, mixing) +
           run_file_row(3, "Cl-", kCl, t3, mixing);
}

const std::string kSmallDerrun =
    derrun_set("Menu test", "", " 0.100E-11  7.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ",
               small_rows(kTrialHAtPh7, kTrialWater, kTrialCl, false));

struct MenuCase {
    const char* name;
    const char* answers;  // from the menu on
    int status;
    std::string console;  // from the menu on
    bool derrun;
};

class Menu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menu, Answer) {
    const MenuCase& c = GetParam();
    Scratch s;
    const RunResult r = run_over(s, small_database(), kWaterGasSto, small_run("Menu test") + c.answers);

    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one diagnostic line: " << r.err;
    }
    EXPECT_EQ(after_results(r.out), c.console);
    if (c.derrun) {
        ASSERT_TRUE(s.exists("DERRUN.DAT"));
        EXPECT_EQ(s.get("DERRUN.DAT"), kSmallDerrun);
    } else {
        EXPECT_FALSE(s.exists("DERRUN.DAT"));
    }
    for (const char* f : {"DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}) EXPECT_FALSE(s.exists(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(
    RunFiles, Menu,
    ::testing::Values(MenuCase{"one", "1\n\nN\n", 0, kDerrunPass, true},
                      // 3 is not offered but acts as 1.
                      MenuCase{"three", "3\n\nN\n", 0, kDerrunPass, true},
                      // (I1) takes the first column only.
                      MenuCase{"twelve", "12\n\nN\n", 0, kDerrunPass, true},
                      // 4 to 9 show the menu again.
                      MenuCase{"five", "5\n1\n\nN\n", 0, kMenu + kDerrunPass, true},
                      MenuCase{"nine_four_zero", "9\n4\n0\n", 0, kMenu + kMenu + kMenu, false},
                      // Quit: a plain stop, no reminder, no return to the driver.
                      MenuCase{"zero", "0\n", 0, kMenu, false},
                      // A blank first column reads as 0.
                      MenuCase{"blank_two", " 2\n", 0, kMenu, false},
                      MenuCase{"empty", "\n", 0, kMenu, false},
                      // A letter in the (I1) column ends the run with a diagnostic.
                      MenuCase{"letter", "x\n", 2, kMenu, false},
                      MenuCase{"end_of_input", "", 2, kMenu, false}),
    [](const ::testing::TestParamInfo<MenuCase>& i) { return std::string(i.param.name); });

// The mixing file twice in one run: two complete sets, the second with the
// new PFLUID and SINC and the SLIM kept; the trial molalities typed in the
// first pass (slot 1 included) stay for the second.
TEST(WholeRun, MixingFileTwice) {
    Scratch s;
    const RunResult r = run_over(s, small_database(), kWaterGasSto,
                                 small_run("Pluv test") + "2\nN\n1e-3\n1\n2.5e-2\n500 0.01 1\nY\n" +
                                     "2\n\n6000 0 /\nN\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string written = kMixingQuestion + kRememberPluvrun + kRememberEdit + kAnother;
    const std::string prompts = lf({" 1 H+      ", " 2 H2O     ", " 3 Cl-     "});
    EXPECT_EQ(after_results(r.out),
              kMenu + kMtrysQuestion + kMtrysEntry + prompts + written + kMenu + kMtrysQuestion + written);

    const std::string rows = small_rows(" 0.100000000000E-02", " 0.100000000000E+01", " 0.250000000000E-01", true);
    EXPECT_EQ(s.get("PLUVRUN.DAT"),
              pluvrun_set("Pluv test", "",
                          " 0.100E-11 7.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ",
                          "     0.1000E-01      1.000          0.000    ", rows) +
                  pluvrun_set("Pluv test", "",
                              " 0.100E-11 7.000     6000.     25.00     0.000     0.0000000     0.000     0.000    ",
                              "      0.000          1.000          0.000    ", rows));
    EXPECT_FALSE(s.exists("DERRUN.DAT"));
}

// ---------------------------------------------------------------------------
// The typical run: 32 components in ppm, carbonate as HCO3 (2), sulfide as
// HS (1), silica as SiO2 (1), no additional species, pH 7.5 at 25 C, no gas,
// the equilibrium file with the default trial molalities.

struct Component {
    const char* name;
    int charge;
    const char* weight;  // as in the database, columns 40-47
    const char* amount;  // ppm as typed (slots 3..32)
};

const Component kComponents[] = {
    {"H+", 1, "1.00794", ""},          {"H2O", 0, "18.01528", ""},      {"Cl-", -1, "35.45270", "980"},
    {"SO4--", -2, "96.06360", "42.5"}, {"HCO3-", -1, "61.01714", "150"}, {"HS-", -1, "33.07394", "1.8"},
    {"SiO2(aq)", 0, "60.08430", "540"}, {"Na+", 1, "22.98977", "610"},   {"K+", 1, "39.09830", "98"},
    {"Ca++", 2, "40.07800", "3.2"},    {"Mg++", 2, "24.30500", "0.06"}, {"Fe++", 2, "55.84700", "0.02"},
    {"Al+++", 3, "26.98154", "0.45"},  {"F-", -1, "18.99840", "1.7"},   {"B(OH)3(aq)", 0, "61.83302", "18"},
    {"Li+", 1, "6.941000", "6.1"},     {"Sr++", 2, "87.62000", "0.7"},  {"Ba++", 2, "137.3270", "0.12"},
    {"AuCl4-", -1, "338.7780", "0"},   {"HgCl2(aq)", 0, "271.4960", "0.0002"},
    {"Mn++", 2, "54.93805", "0.015"},  {"Zn++", 2, "65.39000", "0.008"}, {"Cu+", 1, "63.54600", "0"},
    {"Sb(OH)3(aq)", 0, "172.7716", "0.25"}, {"H3AsO3(aq)", 0, "125.9436", "2.9"},
    {"Pb++", 2, "207.2000", "0"},      {"Ag+", 1, "107.8682", "0"},     {"Br-", -1, "79.90400", "3.6"},
    {"I-", -1, "126.9045", "0.25"},    {"Rb+", 1, "85.46780", "0.9"},   {"O2(aq)", 0, "31.99880", "0"},
    {"NH4+", 1, "18.03858", "0.65"},
};

TEST(WholeRun, TypicalRunWritesTheEquilibriumFile) {
    std::string db = "sample database for the run-file tests\nname, charge, gfw\n";
    for (const Component& c : kComponents) db += species_line(c.name, std::to_string(c.charge), c.weight) + "\n";
    db += species_line("Cs+", "1", "132.9054") + "\n";  // beyond the highest index: never read

    std::string answers = "32\nTypical run, well KW-3 separated water\nsampled 12 March; lab 508\nN\n1\n";
    for (int i = 3; i <= 32; ++i) {
        answers += std::string(kComponents[i - 1].amount) + "\n";
        if (i == 5) answers += "2\n";  // carbonates as HCO3
        if (i == 6) answers += "1\n";  // sulfides as HS
        if (i == 7) answers += "1\n";  // silica as SiO2
    }
    answers += "\nN\n7.5 25\nN\n1\n\nN\n";

    Scratch s;
    const RunResult r = run_over(s, db, kWaterGasSto, answers);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(after_results(r.out), kDerrunPass);

    // Weights as used: the forms chosen for slots 5 to 7 and the forced
    // element ions of slots 19, 20, 24 and 25 are single-precision values.
    double gfw[33] = {};
    std::string name[33];
    for (int i = 1; i <= 32; ++i) {
        gfw[i] = parse(kComponents[i - 1].weight);
        name[i] = kComponents[i - 1].name;
    }
    gfw[5] = static_cast<double>(61.02f);
    gfw[6] = static_cast<double>(33.0739f);
    gfw[7] = static_cast<double>(60.0843f);
    gfw[19] = static_cast<double>(196.97f), name[19] = "Au+";
    gfw[20] = static_cast<double>(200.59f), name[20] = "Hg++";
    gfw[24] = 121.75, name[24] = "Sb+++";
    gfw[25] = static_cast<double>(74.92f), name[25] = "As+++";

    double sum = 0.0;
    for (int i = 3; i <= 32; ++i) sum += parse(kComponents[i - 1].amount);
    const double water = (1.0 * 1000000.0 - sum) / 1000000.0;

    // MTRYS(1) = 10**(-7.5).
    std::string rows = run_file_row(1, "H+", " 0.000000000000E+00", " 0.316227766017E-07", false) +
                       run_file_row(2, "H2O", e_field(water, 19, 12), kTrialWater, false);
    for (int i = 3; i <= 32; ++i) {
        const double x = parse(kComponents[i - 1].amount);
        if (x == 0.0) continue;
        const std::string& trial = i == 3 ? kTrialCl : kTrialOther;
        rows += run_file_row(i, name[i], e_field((x * 1000.0) / (gfw[i] * 1000000.0), 19, 12), trial, false);
    }
    EXPECT_EQ(s.get("DERRUN.DAT"),
              derrun_set("Typical run, well KW-3 separated water", "sampled 12 March; lab 508",
                         " 0.100E-11  7.50      0.00      0.00      25.0      0.00     0.100E-20  1.00    ", rows));
    EXPECT_TRUE(s.exists("HALOUT.DAT"));
    for (const char* f : {"DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}) EXPECT_FALSE(s.exists(f)) << f;
}

}  // namespace
}  // namespace halmor::test
