// The gas analysis dialogue and its two normalisations.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "run/run.hpp"
#include "gas/gas.hpp"
#include "gas/gas_support.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {
namespace {

using Gas = std::pair<std::string_view, double>;  // name, molecular weight

// gasent over a gas table of the given gases (slot 1 first), with the
// answers on the console input; water weighs 18.0 g/mol.
struct Entry : DirectRun {
    Entry(std::initializer_list<Gas> table, std::string answers) : DirectRun(std::move(answers)) {
        int i = 0;
        for (const auto& [name, weight] : table) {
            ++i;
            run.rec.gases.gname[i] = name;
            run.rec.gases.gmw[i] = weight;
        }
        run.gas.ngas = i;
        run.rec.spec.gfw[2] = 18.0;
        gasent(run.io, run.rec, run.gas);
    }
    const GasTables& g() const { return run.rec.gases; }
    std::string console() const { return out(); }
};

// The mole-per-cent example: H2O 18, CO2 44, H2S 34; 90 and 10 mole per
// cent, weight fraction 0.05, H2O mole fraction 0.98.
TEST(GasEntry, MolePerCentExampleNormalisesToOneKilogramOfGas) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}, {"H2S", 34.0}}, "1\n90\n10\nN\n0.05 0.98\nN\n");
    const GasTables& g = e.g();

    // The steps in their order: t = 1 - 0.98, the dry gases t x per cent x 0.01,
    // the weights summed, each scaled by the reciprocal of the sum.
    const double t = 1.0 - 0.98;
    const double w1 = 18.0 * 0.98;
    const double w2 = 44.0 * (t * 90.0 * 0.01);
    const double w3 = 34.0 * (t * 10.0 * 0.01);
    const double r = 1.0 / (w1 + w2 + w3);
    const double f1 = r * w1, f2 = r * w2, f3 = r * w3;
    EXPECT_DOUBLE_EQ(g.gwfr[1], f1);
    EXPECT_DOUBLE_EQ(g.gwfr[2], f2);
    EXPECT_DOUBLE_EQ(g.gwfr[3], f3);
    // By hand: t = 0.02, moles 0.018 and 0.002 before normalisation, the sum
    // 17.64 + 0.792 + 0.068 = 18.5.
    EXPECT_NEAR(g.gwfr[1], 17.64 / 18.5, 1e-15);
    EXPECT_NEAR(g.gwfr[2], 0.792 / 18.5, 1e-15);
    EXPECT_NEAR(g.gwfr[3], 0.068 / 18.5, 1e-15);
    EXPECT_DOUBLE_EQ(g.gmol[1], f1);  // kilograms of H2O gas per kilogram of gas
    EXPECT_DOUBLE_EQ(g.gmol[2], f2 * 1000.0 / 44.0);
    EXPECT_DOUBLE_EQ(g.gmol[3], f3 * 1000.0 / 34.0);
    EXPECT_NEAR(g.gmol[2], 0.018 * 1000.0 / 18.5, 1e-12);
    EXPECT_DOUBLE_EQ(g.gmlt[1], 1.0);
    EXPECT_DOUBLE_EQ(g.gmlt[2], (f2 * 1000.0 / 44.0) / f1);
    EXPECT_DOUBLE_EQ(g.gmlt[3], (f3 * 1000.0 / 34.0) / f1);
    EXPECT_EQ(g.gwtkg, 1.0);
    EXPECT_DOUBLE_EQ(e.run.gas.gwpw, 1.0 / f1);
    EXPECT_DOUBLE_EQ(e.run.gas.xh2o, 0.98);
    EXPECT_EQ(e.run.gas.wfgas, 0.05);
    EXPECT_EQ(g.gpct[2], 90.0);  // as typed
    EXPECT_EQ(e.run.rec.autre.iunit, 1);
    EXPECT_EQ(count(e.console(), "WARNING"), 0);
}

// The moles example: 1.0 mol CO2 with 2.0 kg of H2O gas.
TEST(GasEntry, MolesExampleNormalisesOverTheSample) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}}, "2\n1.0\nN\n2.0 0.05\nN\n");
    const GasTables& g = e.g();
    EXPECT_DOUBLE_EQ(g.gwtkg, 2.044);        // s = 2000 + 44 grams
    EXPECT_DOUBLE_EQ(e.run.gas.gwpw, 1.022);  // per kilogram of H2O gas
    EXPECT_DOUBLE_EQ(g.gwfr[1], 2000.0 / 2044.0);
    EXPECT_DOUBLE_EQ(g.gwfr[2], 44.0 / 2044.0);
    EXPECT_EQ(g.gpct[1], 0.0);
    EXPECT_EQ(g.gpct[2], 100.0);
    EXPECT_EQ(g.gmol[1], 2.0);  // still kilograms
    EXPECT_EQ(g.gmol[2], 1.0);
    EXPECT_EQ(g.gmlt[1], 1.0);
    EXPECT_EQ(g.gmlt[2], 0.5);
    EXPECT_DOUBLE_EQ(e.run.gas.xh2o, 1.0 - 1.0 / (2000.0 / 18.0 + 1.0));
    EXPECT_EQ(e.run.gas.wfgas, 0.05);
}

// The divisions by the H2O figure are guarded: they leave gmlt and gwpw as they were.
TEST(GasEntry, NoH2OLeavesMolalitiesAndWeightPerKilogramAlone) {
    Entry moles({{"H2O", 18.0}, {"CO2", 44.0}}, "2\n1.0\nN\n0 0.05\nN\n");
    EXPECT_EQ(moles.g().gmlt[2], 0.0);
    EXPECT_EQ(moles.g().gmlt[1], 1.0);
    EXPECT_EQ(moles.run.gas.gwpw, 0.0);
    EXPECT_EQ(moles.g().gwfr[1], 0.0);
    EXPECT_DOUBLE_EQ(moles.g().gwfr[2], 1.0);
    EXPECT_DOUBLE_EQ(moles.g().gwtkg, 0.044);

    Entry dry({{"H2O", 18.0}, {"CO2", 44.0}}, "1\n100\nN\n0.05 0\nN\n");
    EXPECT_EQ(dry.g().gwfr[1], 0.0);
    EXPECT_EQ(dry.g().gmlt[2], 0.0);
    EXPECT_EQ(dry.run.gas.gwpw, 0.0);
    EXPECT_DOUBLE_EQ(dry.g().gwfr[2], 1.0);
    EXPECT_DOUBLE_EQ(dry.g().gmol[2], 1000.0 / 44.0);
    EXPECT_EQ(dry.run.gas.xh2o, 0.0);
}

// Amounts that do not add up to a hundred draw the warning with their total,
// in the mole-per-cent mode only, and are used as typed.
TEST(GasEntry, MolePerCentWarningShowsTheTotal) {
    const std::string warning = lf({"", "      WARNING !!!  MOLE % DO NOT ADD TO A HUNDRED !!!",
                                    "              TOTAL=    90.0000", "", "    Do you want to correct anything ?"});
    Entry molpct({{"H2O", 18.0}, {"CO2", 44.0}, {"H2S", 34.0}}, "1\n60\n30\nN\n0.05 0.98\nN\n");
    EXPECT_EQ(count(molpct.console(), warning), 1) << molpct.console();
    EXPECT_EQ(molpct.g().gpct[2], 60.0);
    const double t = 1.0 - 0.98;
    const double w1 = 18.0 * 0.98, w2 = 44.0 * (t * 60.0 * 0.01), w3 = 34.0 * (t * 30.0 * 0.01);
    EXPECT_DOUBLE_EQ(molpct.g().gwfr[1], (1.0 / (w1 + w2 + w3)) * w1);

    Entry moles({{"H2O", 18.0}, {"CO2", 44.0}, {"H2S", 34.0}}, "2\n60\n30\nN\n1.0 0.05\nN\n");
    EXPECT_EQ(count(moles.console(), "WARNING"), 0);
}

// The whole dialogue of the mole-per-cent mode on the console, without the
// control column: the unit question, prompts from gas slot 2 with names cut
// to 6 characters, the listing of all 30 slots, the correction question and
// the coupling figures.
TEST(GasEntry, MolePerCentDialogueOnTheConsole) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}, {"H2S-SULFIDE", 34.0}}, "1\n100\n0\nN\n0.05 0.98\nN\n");
    const std::string want =
        gas_data_prompts({"CO2   ", "H2S-SU"}) +
        gas_listing({{"H2O   ", "0.00000E+00"}, {"CO2   ", "0.10000E+03"}, {"H2S-SU", "0.00000E+00"}}) +
        kGasCorrectQuestion + coupling_mole_per_cent("0.050000", "0.980000");
    EXPECT_EQ(e.console(), want);
}

// The moles mode asks for the kilograms of H2O gas first.
TEST(GasEntry, MolesModeCouplingQuestion) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}}, "2\n0.5\nN\n2.0 0.05\nN\n");
    const std::string want = kGasCorrectQuestion + coupling_moles("2.000000", "0.050000");
    const std::string c = e.console();
    ASSERT_GE(c.size(), want.size());
    EXPECT_EQ(c.substr(c.size() - want.size()), want);
}

// Any integer answers the unit question: 1 is mole per cent, every other value moles.
TEST(GasEntry, UnitAnswerOneIsMolePerCentEverythingElseMoles) {
    for (int unit : {1, 2, 0, 7, -3}) {
        SCOPED_TRACE(unit);
        Entry e({{"H2O", 18.0}, {"CO2", 44.0}}, std::to_string(unit) + "\n100\nN\n0.5 0.5\nN\n");
        EXPECT_EQ(e.run.rec.autre.iunit, unit);
        const bool molpct = unit == 1;
        EXPECT_EQ(count(e.console(), "Input weight fraction"), molpct ? 1 : 0);
        EXPECT_EQ(count(e.console(), "Enter kilograms of H2O gas"), molpct ? 0 : 1);
        // Mole per cent: the gas basis is one kilogram; moles: the typed sample.
        EXPECT_DOUBLE_EQ(e.g().gwtkg, molpct ? 1.0 : 0.001 * (1000.0 * 0.5 + 44.0 * 100.0));
    }
}

struct Correction {
    const char* what;
    std::string review;  // answers from the first correction question on
    int listings;        // listings shown
    int old_values;      // amounts asked again
    double gpct[6];      // gas slots 1..6 afterwards
};

// Corrections: a pass ends at an index of 0, a negative one or one above the
// last gas and lists again; ten indices go straight on to the coupling figures.
TEST(GasEntry, Corrections) {
    // Six gases; the amounts typed are 10, 20, 30, 40, 50 for slots 2..6.
    const Correction cases[] = {
        {"no correction", "N\n", 1, 0, {0, 10, 20, 30, 40, 50}},
        {"3 / corrects gas 3, then lists again", "Y\n3 /\n33\nN\n", 2, 1, {0, 10, 33, 30, 40, 50}},
        {"3, 0, 5 corrects gas 3 only", "Y\n3, 0, 5 /\n33\nN\n", 2, 1, {0, 10, 33, 30, 40, 50}},
        {"0 corrects nothing", "Y\n0 /\nN\n", 2, 0, {0, 10, 20, 30, 40, 50}},
        {"an index above the last gas ends the pass", "Y\n2 7 3 /\n22\nN\n", 2, 1, {0, 22, 20, 30, 40, 50}},
        {"a negative index ends the pass like 0", "Y\n2 -4 3 /\n22\nN\n", 2, 1, {0, 22, 20, 30, 40, 50}},
        {"two passes", "Y\n2 /\n22\nY\n6 /\n66\nN\n", 3, 2, {0, 22, 20, 30, 40, 66}},
        {"a later shorter list never brings back an index of an earlier one",
         "Y\n5 0 3 /\n55\nY\n4 2 /\n44\n22\nN\n", 3, 3, {0, 22, 20, 44, 55, 50}},
        {"index 1 (H2O) is accepted", "Y\n1 /\n7\nN\n", 2, 1, {7, 10, 20, 30, 40, 50}},
        {"ten indices correct ten amounts and go straight on",
         "Y\n1 2 3 4 5 6 2 3 4 5\n1\n2\n3\n4\n5\n6\n12\n13\n14\n15\n", 1, 10, {1, 12, 13, 14, 15, 6}},
    };
    for (const Correction& c : cases) {
        SCOPED_TRACE(c.what);
        Entry e({{"H2O", 18.0}, {"CO2", 44.0}, {"H2S", 34.0}, {"CH4", 16.0}, {"N2", 28.0}, {"Ar", 40.0}},
                "1\n10\n20\n30\n40\n50\n" + c.review + "0.05 0.98\nN\n");
        const std::string con = e.console();
        EXPECT_EQ(count(con, " 1 H2O   :"), c.listings);
        EXPECT_EQ(count(con, "Do you want to correct anything ?"), c.listings);
        EXPECT_EQ(count(con, " Old value:"), c.old_values);
        EXPECT_EQ(count(con, "you entered:"), 1);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(e.g().gpct[i], c.gpct[i - 1]) << "gas " << i;
    }
}

// A correction shows the old amount and asks for the new one.
TEST(GasEntry, CorrectionPrompt) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}}, "1\n60\nY\n2 /\n100\nN\n0.05 0.98\nN\n");
    const std::string want = lf({"    Enter indices of gases to be corrected, slash to end", "", "",
                                 "    CO2    Old value: 0.60000E+02", "    Enter new value:", "", ""});
    EXPECT_EQ(count(e.console(), want), 1) << e.console();
    EXPECT_EQ(e.g().gpct[2], 100.0);
    // The second listing shows the new amount and no warning.
    EXPECT_EQ(count(e.console(), "     2 CO2   :  0.10000E+03"), 1);
    EXPECT_EQ(count(e.console(), "TOTAL="), 1);
}

// Y to "do you want to change these values ?" asks for both figures again.
TEST(GasEntry, ChangingTheCouplingFiguresAsksForBothAgain) {
    Entry e({{"H2O", 18.0}, {"CO2", 44.0}}, "1\n100\nN\n0.1 0.5\nY\n0.05 0.98\nn\n");
    EXPECT_EQ(count(e.console(), "Input weight fraction of total gas"), 2);
    EXPECT_EQ(count(e.console(), "you entered: 0.100000 and  0.500000"), 1);
    EXPECT_EQ(count(e.console(), "you entered: 0.050000 and  0.980000"), 1);
    EXPECT_EQ(e.run.gas.wfgas, 0.05);
    EXPECT_DOUBLE_EQ(e.run.gas.xh2o, 0.98);
}

}  // namespace
}  // namespace halmor::test
