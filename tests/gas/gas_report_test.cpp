// The gas report blocks, line by line, over figures set by hand: the title
// lines, the GASES table and the stoichiometries, contributions and
// recombined species.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <source_location>
#include <string>
#include <utility>

#include "io/failure.hpp"
#include "run/run.hpp"
#include "gas/gas.hpp"
#include "gas/gas_support.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {
namespace {

// The report file of a run whose report unit is open; the figures are set
// by each test.
struct Report : DirectRun {
    Report() { run.io.open_unknown(run.rec.outpu.iurep, "HALOUT.DAT", io::Place::here()); }
    std::string file() {
        run.io.end_of_run();
        return dir.get("HALOUT.DAT");
    }
};

TEST(GasReport, TitleLinesOfTheGasOnlyReport) {
    Report r;
    r.run.rec.autre.title[1] = "Well 7, ";
    r.run.rec.autre.title[2] = "gas only";
    r.run.rec.autre.title[11] = "line two";
    gas_title(r.run.io, r.run.rec);
    EXPECT_EQ(r.file(), crlf({"1  Well 7, gas only" + rep(' ', 64), "   line two" + rep(' ', 72)}));
}

// B1 to B4. A gas whose weight fraction is 0 gets no line; negative values
// do not fit the E10.5 fields; names are cut to 6 characters.
TEST(GasReport, GasesTable) {
    Report r;
    GasTables& g = r.run.rec.gases;
    GasState& st = r.run.gas;
    st.wfgas = 0.05;
    st.xh2o = 0.98;
    st.ngas = 4;
    const char* names[] = {"H2O", "CO2-LONGNAME", "He", "NEG"};
    const double gpct[] = {0.0, 75.0, 10.0, -25.0};
    const double gwfr[] = {0.5, 0.25, 0.0, -0.25};
    const double gmol[] = {0.5, 0.25, 0.0, -0.25};
    const double gmlt[] = {1.0, 0.5, 0.0, -0.5};
    for (int i = 1; i <= 4; ++i) {
        g.gname[i] = names[i - 1];
        g.gpct[i] = gpct[i - 1];
        g.gwfr[i] = gwfr[i - 1];
        g.gmol[i] = gmol[i - 1];
        g.gmlt[i] = gmlt[i - 1];
    }
    g.gwtkg = 1.0;
    st.gwpw = 2.0;

    rptgas(r.run.io, r.run.rec, r.run.gas);

    EXPECT_EQ(r.file(), gases_head("0.050000", "0.980000") +
                            crlf({"    H2O         0.00000   .50000E+00     .50000E+00     .10000E+01",
                                  "    CO2-LO     75.00000   .25000E+00     .25000E+00     .50000E+00",
                                  "    NEG       -25.00000   **********     **********     **********",
                                  "",
                                  "    Total weight in kilograms:              1.00000        2.00000",
                                  ""}));
}

// Four slots H+, H2O, Cl-, Na+ and five gases: H2O with one term, BIG with
// seven (one coefficient too wide for F5.2), He without stoichiometry, Kr
// without amount, NEG with a negative amount.
void set_mixed(Run& run, int iadd) {
    SpeciesTables& s = run.rec.spec;
    GasTables& g = run.rec.gases;
    GasState& st = run.gas;
    run.rec.autre.nspec = 4;
    const char* species[] = {"H+", "H2O", "Cl-", "Na+"};
    const double gfw[] = {1.0, 18.0, 35.5, 23.0};
    const double zchg[] = {1.0, 0.0, -1.0, 1.0};
    for (int k = 1; k <= 4; ++k) {
        s.spname[k] = species[k - 1];
        s.gfw[k] = gfw[k - 1];
        s.zchg[k] = zchg[k - 1];
    }
    s.wtkg = 1.0;

    st.ngas = 5;
    const char* gases[] = {"H2O", "BIG", "He", "Kr", "NEG"};
    const double gmol[] = {2.0, 0.5, 0.25, 0.0, -0.125};
    for (int i = 1; i <= 5; ++i) {
        g.gname[i] = gases[i - 1];
        g.gmol[i] = gmol[i - 1];
    }
    auto terms = [&](int i, std::initializer_list<std::pair<double, int>> t) {
        int m = 0;
        for (const auto& [c, k] : t) {
            ++m;
            g.gcoef[i][m] = c;
            g.gidx[i][m] = k;
        }
        st.nsto[i] = m;
    };
    terms(1, {{1.0, 2}});
    terms(2, {{1.0, 1}, {2.0, 2}, {-1.0, 3}, {0.5, 4}, {-12.5, 1}, {1.0, 2}, {1.0, 3}});
    terms(5, {{1.0, 3}});

    st.iadd = iadd;
    st.fmult = -0.5;
    st.dmol[1] = 0.25;
    st.dmol[3] = -0.5;
    st.dmol[4] = 0.125;

    run.rec.autre.npgas = 3;
    const double amt[] = {250.0, 999000.0, -17750.0};
    const double rmol[] = {0.25, 1.0, -0.5};
    for (int n = 1; n <= 3; ++n) {
        g.rlist[n] = n;
        s.amt[n] = amt[n - 1];
        g.rmol[n] = rmol[n - 1];
        g.rmlt[n] = rmol[n - 1];
    }
    s.wtkgg = 1.25;
    st.wtpwg = 1.25;
}

const std::string kC1toC2 =
    kStoichiometriesHead +
    crlf({"  .20000E+01 moles H2O   :  1.00* H2O    ",
          "  .50000E+00 moles BIG   :  1.00* H+      2.00* H2O    -1.00* Cl-     0.50* Na+    ****** H+      1.00* H2O "
          "    1.00* Cl-   ",
          "  .25000E+00 He      :  No stoichiometry data for this gas",
          "  ********** moles NEG   :  1.00* Cl-    "});

// C5 to C8 of set_mixed: the factor is negative; the contributions of H+,
// Cl- and Na+ give the charge balance 0.25 + 0.5 + 0.125 = 0.875 and the
// weight (0.25 - 17.75 + 2.875) / 1000 = -0.014625 kg.
const std::string kC5toC8 = crlf({"", "  Multiplication factor: **********", "",  //
                                  "          H+      : 0.250000E+00", "          Cl-     : -.500000E+00",
                                  "          Na+     : 0.125000E+00", "",
                                  "          Charge balance on these amounts is: 0.87500000E+00",
                                  "          Total weight in kilograms is:   -0.014625"});

const std::string kC11toC14 = kRecombinedHead +
                               crlf({"      H+        0.25000E+03    0.25000E+00    0.25000E+00",
                                    "      H2O       0.99900E+06    0.10000E+01    0.10000E+01",
                                    "      Cl-       -.17750E+05    -.50000E+00    -.50000E+00", "",
                                    "    Total weight in kilograms:    1.250000       1.250000", "",
                                    "     Water expressed in kilograms except in ppm column"});

// The whole of rptmix after an addition, with nine excluded gases (seven to
// a line) and no H+ in the water (the note on hydrogen ion).
TEST(GasReport, AfterAnAddition) {
    Report r;
    set_mixed(r.run, 1);
    GasState& st = r.run.gas;
    st.nexcl = 9;
    for (int n = 1; n <= 9; ++n) st.gexcl[n] = "GAS" + std::to_string(n);

    rptmix(r.run.io, r.run.rec, r.run.gas, 0);

    // Each name is followed by a move of one column, which adds nothing at the
    // end of a line.
    std::string excluded = "  Amounts exclude the following gases:  ";
    for (int n = 1; n <= 6; ++n) excluded += pad("GAS" + std::to_string(n), 20) + " ";
    excluded += pad("GAS7", 20);
    const std::string want = kC1toC2 +
                             crlf({"", "", "  Moles of species to be added to    1.00000 kg of solution",
                                   "   to obtain desired gas/water proportions",  //
                                   "", excluded, pad("GAS8", 20) + " " + pad("GAS9", 20)}) +
                             kC5toC8 + kAddedTitle + kHydrogenIonNote + kC11toC14;
    EXPECT_EQ(r.file(), want);
}

// After a subtraction: "kg" and "of solution" without a blank between them,
// the title of the subtraction, and no note when the water has H+.
TEST(GasReport, AfterASubtraction) {
    Report r;
    set_mixed(r.run, 2);
    r.run.rec.spec.xmol[1] = 0.001;

    rptmix(r.run.io, r.run.rec, r.run.gas, 0);

    const std::string want = kC1toC2 +
                             crlf({"", "", "  Amounts of species to be removed from   1.00000 kgof solution",
                                   "   to obtain desired gas/water proportions"}) +
                             kC5toC8 + kSubtractedTitle + kC11toC14;
    EXPECT_EQ(r.file(), want);
}

// Gas only: no direction block, and the run ends after the weight of the
// contributions.
TEST(GasReport, GasOnlyEndsAfterTheContributions) {
    Report r;
    set_mixed(r.run, 0);
    rptmix(r.run.io, r.run.rec, r.run.gas, 1);
    EXPECT_EQ(r.file(), kC1toC2 + kC5toC8);
}

// Infinities and NaN are written at the left of their fields.
TEST(GasReport, InfinityAndNaNInTheFields) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Report r;
    set_mixed(r.run, 1);
    GasState& st = r.run.gas;
    st.fmult = inf;
    st.dmol[1] = -inf;
    st.dmol[3] = 0.0;
    st.dmol[4] = 0.0;
    r.run.rec.gases.rmlt[1] = std::numeric_limits<double>::quiet_NaN();
    r.run.rec.spec.wtkgg = inf;

    rptmix(r.run.io, r.run.rec, r.run.gas, 0);

    const std::string f = r.file();
    const std::string lines[] = {
        crlf({"  Multiplication factor: Inf" + rep(' ', 7)}),
        crlf({"          H+      : -Inf" + rep(' ', 8)}),
        crlf({"          Charge balance on these amounts is: -Inf" + rep(' ', 10)}),
        crlf({"          Total weight in kilograms is: -Inf" + rep(' ', 7)}),
        crlf({"      H+        0.25000E+03    0.25000E+00    NaN" + rep(' ', 8)}),
        crlf({"    Total weight in kilograms: Inf" + rep(' ', 8) + rep(' ', 4) + "   1.250000"}),
    };
    for (const std::string& line : lines) EXPECT_NE(f.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace halmor::test
