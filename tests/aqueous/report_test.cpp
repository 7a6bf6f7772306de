// The aqueous report in HALOUT.DAT: first written straight from the records
// after the conversion, then from whole runs in ppm, mg/l and moles, with
// every expected line derived from the layouts and the documented arithmetic.
#include "aqueous/report.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.hpp"
#include "aqueous/aqueous_support.hpp"
#include "aqueous/conversion.hpp"
#include "support/databases.hpp"
#include "support/file_text.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor {
namespace {

using test::e_field;
using test::f_field;
using test::kRule;
using test::lf;
using test::lines_of;
using test::Scratch;
using namespace test::aq;

// The rows of the moles report of 0.5 mol Cl- and -0.05 mol SO4-- typed with
// no water: infinite molalities and weight per kilogram of water, written as
// Inf, left in their fields; then the additional slots 5..70 under the names
// they hold ("NONE" everywhere before the catalogue has run).
std::vector<std::string> zero_water_rows(bool catalogue_read) {
    const double sum = (1000.0 * 0.0 + 0.5 * 35.4527) + -0.05 * 96.0636;
    const double r = 1.0 / sum;
    std::vector<std::string> v{
        "      Cl-        " + e_field((1000000.0 * (0.5 * 35.4527)) * r, 11, 5) + "    0.50000E+00    Inf        ",
        "      SO4--      " + e_field((1000000.0 * (-0.05 * 96.0636)) * r, 11, 5) + "    -.50000E-01    -Inf       ",
        "",
        "    Total weight in kilograms:   " + f_field(sum * 0.001, 10, 5) + "     Inf       ",
        "    Charge balance:                 -.4000E+00",
        "",
        "",
        "     Additional species:"};
    for (int i = 5; i <= 70; ++i) v.push_back(extra_row(catalogue_read ? name_at(i, 4) : "NONE", 0.0));
    return v;
}

// A run whose report unit is connected to HALOUT.DAT in a scratch directory.
class ReportTest : public ::testing::Test, protected test::DirectRun {
protected:
    SpeciesTables& s = run.rec.spec;
    Conditions& c = run.rec.autre;

    void SetUp() override {
        run.io.open_unknown(run.rec.outpu.iurep, "HALOUT.DAT", io::Place::here());
    }
    // The conversion at density dens, the analysis ending at slot nlast, and
    // then the report.
    void convert_and_report(double dens, int nlast) {
        run.entry.dens = dens;
        run.entry.nlast = nlast;
        specie(run.rec, run.entry.dens);
        aqueous_report(run.io, run.rec, run.entry);
    }
    std::vector<std::string> report() {
        run.io.end_of_run();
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

    convert_and_report(1.0, 4);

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

    convert_and_report(1.0, 70);

    std::vector<std::string> expected = report_head("", "", 6.5, 100.0, 1.0);
    for (const std::string& l : zero_water_rows(false)) expected.push_back(l);
    EXPECT_EQ(report(), expected);
}

// Nothing typed in the moles mode: no rows, and the weight per kilogram of
// water is 0/0, written as NaN without a sign (x86's 0/0 carries the sign
// bit; a NaN is neither negative nor positive all the same).
TEST_F(ReportTest, MolesWithNothingTypedWritesNaN) {
    c.nspec = 3;
    c.iunit = 4;

    convert_and_report(1.0, 70);

    std::vector<std::string> lines = report();
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "");
    const std::string nan_field = "NaN       ";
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

    convert_and_report(1.0, 70);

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
    s.spname[2] = "H2O";

    convert_and_report(std::nextafter(1.0, 2.0), 2);

    std::vector<std::string> lines = report();
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[6], "     pH =  0.000 at   0.00 deg. C.      Solution density =  1.000");
    EXPECT_EQ(lines[8], "     Species            mg/l           Moles         Molality");
}

// --- Whole runs: dialogue, conversion and report ---------------------------

class ReportRunTest : public ::testing::Test {
protected:
    Scratch dir;
    std::vector<std::string> run(const std::string& answers) {
        test::RunResult r = test::run_over(dir, kestoban(8), test::kWaterGasSto, answers);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return lines_of(dir.get("HALOUT.DAT"));
    }
};

// A solute typed in a by-weight unit, with the weight and charge the
// conversion uses for it.
struct Solute {
    const char* name;
    double amount;
    double gfw;
    double zchg;
};

// The report of a by-weight run (ppm, or mg/l with a density) from the title
// to the charge balance: the basis of dens kilograms less the typed amounts
// is water; a solute typed 0 has no row and no part in the charge balance.
std::vector<std::string> by_weight_report(std::string_view t1, std::string_view t2, double ph, double tempc,
                                          double dens, std::initializer_list<Solute> solutes) {
    double sum = 0.0;
    for (const Solute& x : solutes) sum += x.amount;
    const double kw = (dens * 1000000.0 - sum) / 1000000.0;
    std::vector<std::string> v = report_head(t1, t2, ph, tempc, dens);
    v.push_back(row("H2O", kw * 1000000.0, kw, 1.0));
    double cb = 0.0;
    cb += 0.0 * kw;
    for (const Solute& x : solutes) {
        if (x.amount == 0.0) continue;
        const double m = (x.amount * 1000.0) / (x.gfw * 1000000.0);
        v.push_back(row(x.name, x.amount, m, m / kw));
        cb += x.zchg * m;
    }
    v.push_back("");
    v.push_back("    Total weight in kilograms:   " + f_field(dens, 10, 5) + "     " + f_field(dens / kw, 10, 5));
    v.push_back("    Charge balance:                 " + e_field(cb, 10, 4));
    return v;
}

// ppm: slots 3..8 typed, carbonate as HCO3 (2), silica as SiO2 (1), one
// additional species.
TEST_F(ReportRunTest, PpmRun) {
    std::vector<std::string> got =
        run(lf({"8",   "Spring A", "lab 12", "N",   "1", "1200", "50", "30",     "2", "0",
                    "400", "1",        "700",    "Li+", "5", "",     "N",  "7.5 25", "N", "0"}));

    const double g5 = static_cast<double>(61.02f), g7 = static_cast<double>(60.0843f);
    std::vector<std::string> expected = by_weight_report("Spring A", "lab 12", 7.5, 25.0, 1.0,
                                                         {{"Cl-", 1200.0, 35.4527, -1.0},
                                                          {"SO4--", 50.0, 96.0636, -2.0},
                                                          {"HCO3-", 30.0, g5, -1.0},
                                                          {"HS-", 0.0, 33.07394, -1.0},
                                                          {"SiO2(aq)", 400.0, g7, 0.0},
                                                          {"Na+", 700.0, 22.98977, 1.0}});
    for (const char* l : {"", "", "     Additional species:", "      Li+        0.50000E+01"}) expected.push_back(l);
    EXPECT_EQ(got, expected);
}

// mg/l with a typed density of 1.02: amounts stay as typed, the basis is a
// litre weighing 1.02 kg, and the header shows the density.
TEST_F(ReportRunTest, MgPerLitreRunWithDensity) {
    std::vector<std::string> got = run(lf({"8", "Well 3", "", "N", "5", "1", "1.02", "1250", "35.5", "0",
                                               "3.4", "1", "0", "780", "", "N", "8.25 18.5", "N", "0"}));

    const double g6 = static_cast<double>(33.0739f);
    std::vector<std::string> expected = by_weight_report("Well 3", "", 8.25, 18.5, 1.02,
                                                         {{"Cl-", 1250.0, 35.4527, -1.0},
                                                          {"SO4--", 35.5, 96.0636, -2.0},
                                                          {"HCO3-", 0.0, 61.01714, -1.0},
                                                          {"HS-", 3.4, g6, -1.0},
                                                          {"SiO2(aq)", 0.0, 60.0843, 0.0},
                                                          {"Na+", 780.0, 22.98977, 1.0}});
    EXPECT_EQ(expected[6], "     pH =  8.250 at  18.50 deg. C.      Solution density =  1.020");
    expected.push_back("");
    EXPECT_EQ(got, expected);
}

// Moles with H+ given: H+ is the first row and counts in the charge
// balance; the additional section lists slots 9..70 with their stored
// names, the forced element ions among them.
TEST_F(ReportRunTest, MolesRunWithHPlus) {
    std::vector<std::string> got =
        run(lf({"8", "Moles run", "", "N", "4", "3.16E-8", "1.5", "0.0353", "0", "2.95E-3", "2", "0", "0",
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
    for (int i = 9; i <= 70; ++i) expected.push_back(extra_row(name_at(i, 8), 0.0));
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
        run(lf({"4", "No water", "", "N", "4", "0", "0", "0.5", "-0.05", "N", "7 25", "N", "0"}));
#if defined(__GLIBC__) && defined(FE_DIVBYZERO) && defined(FE_INVALID)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::vector<std::string> expected = report_head("No water", "", 7.0, 25.0, 1.0);
    for (const std::string& l : zero_water_rows(true)) expected.push_back(l);
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace halmor
