// Whole runs that end in the run-file dialogue: the typical run with its
// equilibrium file, the mixing file chosen twice, and the menu answers.
// Totals are worked out here from the typed amounts and the weights by the
// conversion arithmetic; their E19.12 strings come from the helper below.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace halmor::test {
namespace {

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string right(const std::string& s, std::size_t n) { return std::string(n - s.size(), ' ') + s; }

// A value in E19.12: blank or minus, 0, a point, twelve digits, a two-digit exponent.
std::string e19_12(double v) {
    if (v == 0.0) return " 0.000000000000E+00";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 11);
    const std::string s(buf, res.ptr);  // d.ddddddddddde-xx
    const std::string digits = s.substr(0, 1) + s.substr(2, 11);
    int exp = 0;
    std::from_chars(s.data() + 15, s.data() + s.size(), exp);
    exp = (s[14] == '-' ? -exp : exp) + 1;
    const std::string e = std::to_string(std::abs(exp));
    return std::string(v < 0 ? "-0." : " 0.") + digits + "E" + (exp < 0 ? "-" : "+") + (e.size() < 2 ? "0" : "") + e;
}

double parse(const std::string& s) {
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// A database line: name in columns 1-20, charge in 21-22, weight in 40-47.
std::string db_line(const std::string& name, int charge, const std::string& weight) {
    return pad(pad(name, 20) + right(std::to_string(charge), 2), 39) + right(weight, 8) + "   0.000\n";
}

const char* const kGasSto = "H2O                   18.0153 1  1.000 2\n";

const std::string kMenu = lf({"", "", "    Enter the appropriate number to create an input file for:",
                              "    DERANT-QVN (1) or PLUV-QVN (2), or to Quit (0)", ""});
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
const std::string kDerrunPass = kMenu + kMtrysQuestion + kRememberDerrun + kRememberEdit + kAnother;

// The console from the run-file menu on.
std::string after_results(const std::string& console) {
    const std::string mark = "    Okay... I have some results for you\n\n";
    const std::size_t at = console.find(mark);
    return at == std::string::npos ? "<no results line>" : console.substr(at + mark.size());
}

const std::string kGamma = "  1.00000000000    ";
const std::string kMixer = "  0.00000000000    ";

std::string derrun_set(const std::string& title1, const std::string& title2, const std::string& line5,
                       const std::string& rows) {
    return crlf({pad(title1, 80), pad(title2, 80), "",
                 "<  eprc  ><   pH   ><  unact >< alkaln >< tempc  ><   rm   >< pr_min >< pfluid >", line5, "",
                 "     l/v:0         i  chg    n ichg    i igeo   it         a",
                 "     hiP:1 nmtt step  bal loop  bal sunk thrm  ref neut watr",
                 "         0    1    0    0   70    3    0    1    0    0    0", "",
                 " saq> <   name   ><   total moles   ><  trial molality ><       gamma     >"}) +
           rows + crlf({"", "< force equil. with>  ieq>  log act>"});
}

std::string pluvrun_set(const std::string& title1, const std::string& line5, const std::string& line8,
                        const std::string& rows) {
    return crlf({pad(title1, 80), pad("", 80), "",
                 "<  erpc  ><   pH   >< pfluid ><  temp  ><  tempc ><  volbox-1  ><rhofresh>< rhoroc >", line5, "",
                 "< step increm >< step limit  >< total mixer >", line8, "",
                 "<  enth  >< senth  >< denth  >< totwat >< solmin ><   rm   ><  aqgrm >< suprnt >",
                 "  0.00      0.00      0.00      90.0      0.00      0.00      0.00     0.100E-19", "",
                 "l/v:0  chg    i    i    n    i  lim         i   it    i    i   in incr  min         a  min",
                 "hiP:1  bal frac punc loop step  sol looc enth  ref deal psat crem    P solv neut watr  chg",
                 "    0    3    0    1   70    0    1    0    0    0    0    1    0    0    0    0    0    0", "",
                 " saq> <   name   ><   total moles   >< species molality><       gamma     ><   mixer moles   >"}) +
           rows +
           crlf({"", "<     minerals     >  < min trial moles>", "",
                 "<    reactants     >  <     wt. pct.   ><  ppm? >", "", "< mins to suppress >", "",
                 "< don't fractionate>", "", "<  T-P curve data  >"});
}

// ---------------------------------------------------------------------------
// A three-species database and a short ppm analysis: 1000 ppm Cl-, pH 7, 25 C.

std::string small_database() {
    return "sample database, three components\n" + db_line("H+", 1, "1.00794") + db_line("H2O", 0, "18.01528") +
           db_line("Cl-", -1, "35.45270") + db_line("Na+", 1, "22.98977");
}

std::string small_run(const std::string& title) {
    return "3\n" + title + "\n\nN\n1\n1000\n\nN\n7.0 25.0\nN\n";
}

// Water (1000000 - 1000) / 1000000 kg; Cl- (1000 * 1000) / (35.4527 * 1000000) mol.
const std::string kWater = " 0.999000000000E+00";
const std::string kCl = " 0.282065963946E-01";

std::string small_rows(const std::string& t1, const std::string& t2, const std::string& t3, bool mixing) {
    const std::string end = kGamma + (mixing ? kMixer : "") + "\r\n";
    return "    1 H+          " + std::string(" 0.000000000000E+00") + t1 + end +  //
           "    2 H2O         " + kWater + t2 + end +                             //
           "    3 Cl-         " + kCl + t3 + end;
}

const std::string kSmallDerrun =
    derrun_set("Menu test", "", " 0.100E-11  7.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ",
               small_rows(" 0.100000000000E-06", " 0.100000000000E+01", " 0.999999974738E-04", false));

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
    s.put("KESTOBAN.QVN", small_database());
    s.put("GAS.STO", kGasSto);
    const RunResult r = run_in(s, small_run("Menu test") + c.answers);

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
    s.put("KESTOBAN.QVN", small_database());
    s.put("GAS.STO", kGasSto);
    const RunResult r = run_in(s, small_run("Pluv test") + "2\nN\n1e-3\n1\n2.5e-2\n500 0.01 1\nY\n" +
                                      "2\n\n6000 0 /\nN\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string written = kMixingQuestion + kRememberPluvrun + kRememberEdit + kAnother;
    const std::string prompts = lf({" 1 H+      ", " 2 H2O     ", " 3 Cl-     "});
    EXPECT_EQ(after_results(r.out),
              kMenu + kMtrysQuestion + kMtrysEntry + prompts + written + kMenu + kMtrysQuestion + written);

    const std::string rows = small_rows(" 0.100000000000E-02", " 0.100000000000E+01", " 0.250000000000E-01", true);
    EXPECT_EQ(s.get("PLUVRUN.DAT"),
              pluvrun_set("Pluv test",
                          " 0.100E-11 7.000     500.0     25.00     0.000     0.0000000     0.000     0.000    ",
                          "     0.1000E-01      1.000          0.000    ", rows) +
                  pluvrun_set("Pluv test",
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
    for (const Component& c : kComponents) db += db_line(c.name, c.charge, c.weight);
    db += db_line("Cs+", 1, "132.9054");  // beyond the highest index: never read

    std::string answers = "32\nTypical run, well KW-3 separated water\nsampled 12 March; lab 508\nN\n1\n";
    for (int i = 3; i <= 32; ++i) {
        answers += std::string(kComponents[i - 1].amount) + "\n";
        if (i == 5) answers += "2\n";  // carbonates as HCO3
        if (i == 6) answers += "1\n";  // sulfides as HS
        if (i == 7) answers += "1\n";  // silica as SiO2
    }
    answers += "\nN\n7.5 25\nN\n1\n\nN\n";

    Scratch s;
    s.put("KESTOBAN.QVN", db);
    s.put("GAS.STO", kGasSto);
    const RunResult r = run_in(s, answers);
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
    std::string rows = "    1 H+           0.000000000000E+00 0.316227766017E-07" + kGamma + "\r\n" +
                       "    2 H2O         " + e19_12(water) + " 0.100000000000E+01" + kGamma + "\r\n";
    for (int i = 3; i <= 32; ++i) {
        const double x = parse(kComponents[i - 1].amount);
        if (x == 0.0) continue;
        const std::string trial = i == 3 ? " 0.999999974738E-04" : " 0.100000001169E-06";
        rows += right(std::to_string(i), 5) + " " + pad(name[i], 12) + e19_12((x * 1000.0) / (gfw[i] * 1000000.0)) +
                trial + kGamma + "\r\n";
    }
    EXPECT_EQ(s.get("DERRUN.DAT"),
              derrun_set("Typical run, well KW-3 separated water", "sampled 12 March; lab 508",
                         " 0.100E-11  7.50      0.00      0.00      25.0      0.00     0.100E-20  1.00    ", rows));
    EXPECT_TRUE(s.exists("HALOUT.DAT"));
    for (const char* f : {"DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}) EXPECT_FALSE(s.exists(f)) << f;
}

}  // namespace
}  // namespace halmor::test
