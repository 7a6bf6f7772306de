// The aqueous report in HALOUT.DAT: first written straight from the records
// after the conversion, then from whole runs in ppm, mg/l and moles, with
// every expected line derived from the layouts and the documented arithmetic.
#include "aqueous/report.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "aqueous/aqueous_support.hpp"
#include "aqueous/conversion.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

using test::Scratch;
using namespace test::aq;

const std::string kRule = "  " + std::string(65, '+');

// A run whose report unit is connected to HALOUT.DAT in a scratch directory.
class ReportTest : public ::testing::Test {
protected:
    Scratch dir;
    std::istringstream in;
    std::ostringstream out;
    halmor::Run run{in, out, dir.path()};
    SpeciesTables& s = run.rec.spec;
    Conditions& c = run.rec.autre;

    void SetUp() override {
        run.io.open_unknown(run.rec.outpu.iurep, "HALOUT.DAT", std::source_location::current());
    }
    std::vector<std::string> report() {
        run.io.close_all();
        return lines_of(dir.get("HALOUT.DAT"));
    }
};

TEST_F(ReportTest, WorkedExample) {
    c.title[1] = "Worked e";
    c.title[2] = "xample";
    c.ph = 7.0;
    c.tempc = 25.0;
    c.nspec = 4;
    c.iunit = 2;
    s.spname[2] = "H2O";
    s.spname[3] = "Cl-";
    s.spname[4] = "SO4--";
    s.zchg[3] = -1.0;
    s.zchg[4] = -2.0;
    s.amt[3] = 200.0;
    s.gfw[3] = 40.0;
    s.gfw[4] = 96.0;
    run.drv.dens = 1.0;
    run.drv.nlast = 4;

    specie(run, run.drv.dens);
    aqueous_report(run);

    const std::vector<std::string> expected{
        "   Worked example" + std::string(66, ' '),
        std::string(83, ' '),
        "",
        kRule,
        "                              Aqueous species",
        "                              ---------------",
        "     pH =  7.000 at  25.00 deg. C.",
        "",
        "     Species         ppm           Moles         Molality",
        kRule,
        "",
        "     Water expressed in kilograms except in first column",
        "",
        "      H2O        0.80000E+06    0.80000E+00    0.10000E+01",
        "      Cl-        0.20000E+06    0.50000E+01    0.62500E+01",
        "",
        "    Total weight in kilograms:      1.00000        1.25000",
        "    Charge balance:                 -.5000E+01",
        "",
    };
    EXPECT_EQ(report(), expected);
    EXPECT_EQ(dir.get("HALOUT.DAT").substr(0, 19), "   Worked example  ");
    EXPECT_EQ(dir.get("HALOUT.DAT").find('\n'), 84u);  // 83 characters, CR, LF
}

// Water typed as 0 kilograms in the moles mode: infinite molalities and
// weight per kilogram of water are written as Inf, left in their fields.
TEST_F(ReportTest, MolesWithZeroWaterWritesInfinities) {
    c.nspec = 4;
    c.iunit = 4;
    c.ph = 6.5;
    c.tempc = 100.0;
    s.spname[3] = "Cl-";
    s.spname[4] = "SO4--";
    s.zchg[3] = -1.0;
    s.zchg[4] = -2.0;
    s.amt[3] = 0.5;
    s.amt[4] = -0.05;
    s.gfw[3] = 35.4527;
    s.gfw[4] = 96.0636;
    run.drv.dens = 1.0;
    run.drv.nlast = 70;

    specie(run, run.drv.dens);
    aqueous_report(run);

    const double sum = (1000.0 * 0.0 + 0.5 * 35.4527) + -0.05 * 96.0636;
    const double r = 1.0 / sum;
    std::vector<std::string> expected = report_head("", "", 6.5, 100.0, 1.0);
    expected.push_back("      Cl-        " + e_field((1000000.0 * (0.5 * 35.4527)) * r, 11, 5) +
                       "    0.50000E+00    Inf        ");
    expected.push_back("      SO4--      " + e_field((1000000.0 * (-0.05 * 96.0636)) * r, 11, 5) +
                       "    -.50000E-01    -Inf       ");
    expected.push_back("");
    expected.push_back("    Total weight in kilograms:   " + f_field(sum * 0.001, 10, 5) + "     Inf       ");
    expected.push_back("    Charge balance:                 -.4000E+00");
    expected.push_back("");
    expected.push_back("");
    expected.push_back("     Additional species:");
    for (int i = 5; i <= 70; ++i) expected.push_back("      NONE       0.00000E+00");
    EXPECT_EQ(report(), expected);
}

// Nothing typed in the moles mode: no rows, and the weight per kilogram of
// water is 0/0, written as NaN ("-NaN" where the processor's 0/0 carries the
// sign bit, as x86's default NaN does).
TEST_F(ReportTest, MolesWithNothingTypedWritesNaN) {
    c.nspec = 3;
    c.iunit = 4;
    run.drv.dens = 1.0;
    run.drv.nlast = 70;

    specie(run, run.drv.dens);
    aqueous_report(run);

    std::vector<std::string> lines = report();
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "");
    volatile double zero = 0.0;  // divided at run time, as the program does
    const double nan = zero / zero;  // the NaN this processor makes of 0/0
    const std::string nan_field = std::signbit(nan) ? "-NaN      " : "NaN       ";
    EXPECT_EQ(lines[14], "    Total weight in kilograms:      0.00000     " + nan_field);
    EXPECT_EQ(lines[15], "    Charge balance:                 0.0000E+00");
}

// All 70 slots from the database in the moles mode: the report ends with the
// charge balance, without an additional-species section.
TEST_F(ReportTest, MolesWithSeventySlotsHasNoAdditionalSection) {
    c.nspec = 70;
    c.iunit = 4;
    s.spname[2] = "H2O";
    s.amt[2] = 2.0;
    run.drv.dens = 1.0;
    run.drv.nlast = 70;

    specie(run, run.drv.dens);
    aqueous_report(run);

    std::vector<std::string> expected = report_head("", "", 0.0, 0.0, 1.0);
    expected.push_back("      H2O        0.10000E+07    0.20000E+01    0.10000E+01");
    expected.push_back("");
    expected.push_back("    Total weight in kilograms:      2.00000        1.00000");
    expected.push_back("    Charge balance:                 0.0000E+00");
    expected.push_back("");
    EXPECT_EQ(report(), expected);
}

// The header is chosen by an exact comparison of the density with 1.
TEST_F(ReportTest, DensityJustAboveOneGivesTheMgPerLitreHeader) {
    c.nspec = 2;
    c.iunit = 1;
    const double dens = std::nextafter(1.0, 2.0);
    run.drv.dens = dens;
    run.drv.nlast = 2;
    s.spname[2] = "H2O";

    specie(run, dens);
    aqueous_report(run);

    std::vector<std::string> lines = report();
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[6], "     pH =  0.000 at   0.00 deg. C.      Solution density =  1.000");
    EXPECT_EQ(lines[8], "     Species            mg/l           Moles         Molality");
}

// --- Whole runs: dialogue, conversion and report ---------------------------

class ReportRunTest : public ::testing::Test {
protected:
    Scratch dir;
    void SetUp() override {
        dir.put("KESTOBAN.QVN", kestoban(8));
        dir.put("GAS.STO", kGasSto);
    }
    std::vector<std::string> run(const std::string& answers) {
        test::RunResult r = test::run_in(dir, answers);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return lines_of(dir.get("HALOUT.DAT"));
    }
};

// ppm: slots 3..8 typed, carbonate as HCO3 (2), silica as SiO2 (1), one
// additional species.
TEST_F(ReportRunTest, PpmRun) {
    std::vector<std::string> got =
        run(script({"8",   "Spring A", "lab 12", "N",   "1", "1200", "50", "30",     "2", "0",
                    "400", "1",        "700",    "Li+", "5", "",     "N",  "7.5 25", "N", "0"}));

    const double g5 = static_cast<double>(61.02f), g7 = static_cast<double>(60.0843f);
    double sum = 0.0;
    for (double a : {1200.0, 50.0, 30.0, 0.0, 400.0, 700.0}) sum += a;
    const double kw = (1.0 * 1000000.0 - sum) / 1000000.0;
    const double x3 = (1200.0 * 1000.0) / (35.4527 * 1000000.0);
    const double x4 = (50.0 * 1000.0) / (96.0636 * 1000000.0);
    const double x5 = (30.0 * 1000.0) / (g5 * 1000000.0);
    const double x7 = (400.0 * 1000.0) / (g7 * 1000000.0);
    const double x8 = (700.0 * 1000.0) / (22.98977 * 1000000.0);
    double cb = 0.0;
    cb += 0.0 * kw;
    cb += -1.0 * x3;
    cb += -2.0 * x4;
    cb += -1.0 * x5;
    cb += 0.0 * x7;
    cb += 1.0 * x8;

    std::vector<std::string> expected = report_head("Spring A", "lab 12", 7.5, 25.0, 1.0);
    for (const std::string& l :
         {row("H2O", kw * 1000000.0, kw, 1.0), row("Cl-", 1200.0, x3, x3 / kw),
          row("SO4--", 50.0, x4, x4 / kw), row("HCO3-", 30.0, x5, x5 / kw),
          row("SiO2(aq)", 400.0, x7, x7 / kw), row("Na+", 700.0, x8, x8 / kw), std::string(),
          "    Total weight in kilograms:      1.00000     " + f_field(1.0 / kw, 10, 5),
          "    Charge balance:                 " + e_field(cb, 10, 4), std::string(), std::string(),
          std::string("     Additional species:"), std::string("      Li+        0.50000E+01")})
        expected.push_back(l);
    EXPECT_EQ(got, expected);
}

// mg/l with a typed density of 1.02: amounts stay as typed, the basis is a
// litre weighing 1.02 kg, and the header shows the density.
TEST_F(ReportRunTest, MgPerLitreRunWithDensity) {
    std::vector<std::string> got = run(script({"8", "Well 3", "", "N", "5", "1", "1.02", "1250", "35.5", "0",
                                               "3.4", "1", "0", "780", "", "N", "8.25 18.5", "N", "0"}));

    const double g6 = static_cast<double>(33.0739f);
    double sum = 0.0;
    for (double a : {1250.0, 35.5, 0.0, 3.4, 0.0, 780.0}) sum += a;
    const double kw = (1.02 * 1000000.0 - sum) / 1000000.0;
    const double x3 = (1250.0 * 1000.0) / (35.4527 * 1000000.0);
    const double x4 = (35.5 * 1000.0) / (96.0636 * 1000000.0);
    const double x6 = (3.4 * 1000.0) / (g6 * 1000000.0);
    const double x8 = (780.0 * 1000.0) / (22.98977 * 1000000.0);
    double cb = 0.0;
    cb += 0.0 * kw;
    cb += -1.0 * x3;
    cb += -2.0 * x4;
    cb += -1.0 * x6;
    cb += 1.0 * x8;

    std::vector<std::string> expected = report_head("Well 3", "", 8.25, 18.5, 1.02);
    EXPECT_EQ(expected[6], "     pH =  8.250 at  18.50 deg. C.      Solution density =  1.020");
    for (const std::string& l :
         {row("H2O", kw * 1000000.0, kw, 1.0), row("Cl-", 1250.0, x3, x3 / kw),
          row("SO4--", 35.5, x4, x4 / kw), row("HS-", 3.4, x6, x6 / kw), row("Na+", 780.0, x8, x8 / kw),
          std::string(), "    Total weight in kilograms:      1.02000     " + f_field(1.02 / kw, 10, 5),
          "    Charge balance:                 " + e_field(cb, 10, 4), std::string()})
        expected.push_back(l);
    EXPECT_EQ(got, expected);
}

// Moles with H+ given: H+ is the first row and counts in the charge
// balance; the additional section lists slots 9..70 with their stored
// names, the forced element ions among them.
TEST_F(ReportRunTest, MolesRunWithHPlus) {
    std::vector<std::string> got =
        run(script({"8", "Moles run", "", "N", "4", "3.16E-8", "1.5", "0.0353", "0", "2.95E-3", "2", "0", "0",
                    "0.0339", "N", "7.25 90", "N", "0"}));

    const double g5 = static_cast<double>(61.02f);
    const double water = 1.5;
    double sum = 1000.0 * water;
    const double a1 = 3.16E-8 * 1.00794;
    sum += a1;
    const double a3 = 0.0353 * 35.4527;
    sum += a3;
    const double a5 = 2.95E-3 * g5;
    sum += a5;
    const double a8 = 0.0339 * 22.98977;
    sum += a8;
    const double wtkg = sum * 0.001;
    const double r = 1.0 / sum;
    double cb = 0.0;
    cb += 1.0 * 3.16E-8;
    cb += 0.0 * water;
    cb += -1.0 * 0.0353;
    cb += -1.0 * 2.95E-3;
    cb += 1.0 * 0.0339;

    std::vector<std::string> expected = report_head("Moles run", "", 7.25, 90.0, 1.0);
    for (const std::string& l :
         {row("H+", (1000000.0 * a1) * r, 3.16E-8, 3.16E-8 / water),
          row("H2O", (1000000.0 * (1000.0 * water)) * r, water, 1.0),
          row("Cl-", (1000000.0 * a3) * r, 0.0353, 0.0353 / water),
          row("HCO3-", (1000000.0 * a5) * r, 2.95E-3, 2.95E-3 / water),
          row("Na+", (1000000.0 * a8) * r, 0.0339, 0.0339 / water), std::string(),
          "    Total weight in kilograms:   " + f_field(wtkg, 10, 5) + "     " + f_field(wtkg / water, 10, 5),
          "    Charge balance:                 " + e_field(cb, 10, 4), std::string(), std::string(),
          std::string("     Additional species:")})
        expected.push_back(l);
    for (int i = 9; i <= 70; ++i) {
        const char* name = i == 19   ? "Au+"
                           : i == 20 ? "Hg++"
                           : i == 24 ? "Sb+++"
                           : i == 25 ? "As+++"
                                     : "NONE";
        expected.push_back(extra_row(name, 0.0));
    }
    EXPECT_EQ(got, expected);
}

// Water typed as 0 in a whole run: the divisions by zero give infinities in
// the report and do not stop the run, even when the caller had enabled
// floating-point traps.
TEST_F(ReportRunTest, MolesWithZeroWaterRunsToTheEnd) {
#if defined(__GLIBC__) && defined(FE_DIVBYZERO) && defined(FE_INVALID)
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
#endif
    std::vector<std::string> got =
        run(script({"4", "No water", "", "N", "4", "0", "0", "0.5", "-0.05", "N", "7 25", "N", "0"}));
#if defined(__GLIBC__) && defined(FE_DIVBYZERO) && defined(FE_INVALID)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    const double sum = (1000.0 * 0.0 + 0.5 * 35.4527) + -0.05 * 96.0636;
    const double r = 1.0 / sum;
    std::vector<std::string> expected = report_head("No water", "", 7.0, 25.0, 1.0);
    expected.push_back("      Cl-        " + e_field((1000000.0 * (0.5 * 35.4527)) * r, 11, 5) +
                       "    0.50000E+00    Inf        ");
    expected.push_back("      SO4--      " + e_field((1000000.0 * (-0.05 * 96.0636)) * r, 11, 5) +
                       "    -.50000E-01    -Inf       ");
    expected.push_back("");
    expected.push_back("    Total weight in kilograms:   " + f_field(sum * 0.001, 10, 5) + "     Inf       ");
    expected.push_back("    Charge balance:                 -.4000E+00");
    expected.push_back("");
    expected.push_back("");
    expected.push_back("     Additional species:");
    for (int i = 5; i <= 70; ++i) {
        const char* name = i == 19   ? "Au+"
                           : i == 20 ? "Hg++"
                           : i == 24 ? "Sb+++"
                           : i == 25 ? "As+++"
                                     : "NONE";
        expected.push_back(extra_row(name, 0.0));
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace halmor
