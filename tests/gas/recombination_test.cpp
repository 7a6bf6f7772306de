// The recombination: the gas expanded into component species, scaled to the
// discharge and added to or subtracted from the water analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "run/run.hpp"
#include "gas/gas.hpp"
#include "gas/gas_support.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

// A water of five slots and a normalised gas, ready for gasmix:
//   slots   1 H+ (1.0), 2 H2O (18.0), 3 Cl- (35.5), 4 Na+ (23.0), 5 HS- (33.0)
//   water   0.9 kg of water and 0.1 mol Cl- in 1 kg of solution
//   gases   1 H2O  0.18 kg   1.000 x H2O
//           2 HCl  0.2 mol   1.000 x Cl-, 1.000 x H+
//           3 NaX  0.05 mol  1.000 x Na+
//           4 N2   0.1 mol   1.000 x slot 9 (above nspec)
//           5 Ar   0.01 mol  no stoichiometry
// Slot 5 has neither water nor gas.
struct Mix : DirectRun {
    explicit Mix(std::string answers = "") : DirectRun(std::move(answers)) {
        SpeciesTables& s = run.rec.spec;
        GasTables& g = run.rec.gases;
        GasState& st = run.gas;
        run.rec.autre.nspec = 5;
        const double gfw[] = {1.0, 18.0, 35.5, 23.0, 33.0};
        for (int k = 1; k <= 5; ++k) s.gfw[k] = gfw[k - 1];
        s.xmol[2] = 0.9;
        s.xmol[3] = 0.1;
        s.wtkg = 1.0;

        st.ngas = 5;
        const double gmol[] = {0.18, 0.2, 0.05, 0.1, 0.01};
        for (int i = 1; i <= 5; ++i) {
            g.gmol[i] = gmol[i - 1];
            g.gpct[i] = i == 1 ? 0.0 : 25.0;
        }
        term(1, 1, 1.0, 2);
        term(2, 1, 1.0, 3);
        term(2, 2, 1.0, 1);
        term(3, 1, 1.0, 4);
        term(4, 1, 1.0, 9);
        g.gname[5] = "Ar";
        g.gwtkg = 1.0;
        st.wfgas = 0.5;
    }
    // The direction question where the gas phase asks it, then gasmix.
    void mix(int igas) {
        if (igas != 1) run.gas.iadd = direction_question(run.io, run.rec);
        gasmix(run.rec, run.gas, igas);
    }
    void term(int gas, int m, double coef, int slot) {
        run.rec.gases.gcoef[gas][m] = coef;
        run.rec.gases.gidx[gas][m] = slot;
        run.gas.nsto[gas] = m;
    }
};

// CO2 + H2O = HCO3- + H+: 0.5 mol of CO2 per gas basis, as the gas-only
// mode leaves it (no direction question, factor 1.0, no recombined list).
TEST(Gasmix, StoichiometricExpansionPerGasBasis) {
    Mix m;
    GasTables& g = m.run.rec.gases;
    m.run.gas.ngas = 2;
    g.gmol[1] = 0.0;
    m.run.gas.nsto[1] = 0;
    g.gmol[2] = 0.5;
    m.term(2, 1, 1.0, 5);
    m.term(2, 2, 1.0, 1);
    m.term(2, 3, -1.0, 2);
    m.run.rec.spec.xmol.fill(0.0);

    m.mix(1);

    const GasState& st = m.run.gas;
    EXPECT_EQ(st.dmol[5], 0.5);
    EXPECT_EQ(st.dmol[1], 0.5);
    EXPECT_EQ(st.dmol[2], -0.5);
    EXPECT_EQ(st.dmol[3], 0.0);
    EXPECT_EQ(st.fmult, 1.0);
    EXPECT_EQ(st.iadd, 0);
    EXPECT_EQ(m.run.rec.autre.npgas, 0);
    EXPECT_EQ(m.out(), "");
    EXPECT_EQ(g.rlist[3], 0);
}

// The H2O gas goes from kilograms to moles with the catalogue's water
// weight and contributes through its own stoichiometry; with no terms it
// adds no water.
TEST(Gasmix, H2OGasContributesOnlyThroughItsStoichiometry) {
    Mix with("1\n");
    with.mix(0);
    EXPECT_DOUBLE_EQ(with.run.rec.gases.gmol[1], 10.0);  // 1000 x 0.18 / 18
    EXPECT_DOUBLE_EQ(with.run.rec.gases.rmol[2], 18.0 * (50.0 + 10.0) * 0.001);

    Mix without("1\n");
    without.run.gas.nsto[1] = 0;
    without.mix(0);
    EXPECT_DOUBLE_EQ(without.run.rec.gases.gmol[1], 10.0);
    EXPECT_DOUBLE_EQ(without.run.rec.gases.rmol[2], 18.0 * 50.0 * 0.001);
    EXPECT_EQ(without.run.gas.dmol[2], 0.0);
}

// wtkg 1, wfgas 0.05, gwtkg 1: adding scales by 0.05 / 0.95, subtracting by 0.05.
TEST(Gasmix, MultiplicationFactor) {
    struct {
        const char* answer;
        int iadd;
        double fmult;
    } cases[] = {{"1\n", 1, 0.05 / 0.95}, {"2\n", 2, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Mix m(c.answer);
        m.run.gas.wfgas = 0.05;
        m.mix(0);
        EXPECT_EQ(m.run.gas.iadd, c.iadd);
        EXPECT_DOUBLE_EQ(m.run.gas.fmult, c.fmult);
        EXPECT_DOUBLE_EQ(m.run.gas.dmol[3], c.fmult * 0.2);
    }
    // The basis weight and the water weight enter as the formulas give them.
    Mix m("1\n");
    m.run.rec.spec.wtkg = 2.0;
    m.run.rec.gases.gwtkg = 4.0;
    m.run.gas.wfgas = 0.2;
    m.mix(0);
    EXPECT_DOUBLE_EQ(m.run.gas.fmult, (2.0 * 0.2) / ((1.0 - 0.2) * 4.0));

    // Without component species the subtraction forms no factor.
    Mix none("2\n");
    none.run.rec.autre.nspec = 0;
    none.mix(0);
    EXPECT_EQ(none.run.gas.fmult, 1.0);
    EXPECT_EQ(none.run.rec.autre.npgas, 0);
}

// Only 1 or 2 answers the direction question.
TEST(Gasmix, DirectionQuestionIsAskedUntilOneOrTwo) {
    Mix m("3\n0\n-1\n2\n");
    m.mix(0);
    EXPECT_EQ(m.run.gas.iadd, 2);
    EXPECT_EQ(m.out(), kDirectionQuestion + kDirectionQuestion + kDirectionQuestion + kDirectionQuestion);
}

// The recombined composition, by direction. With wfgas 0.5 and both weights 1
// the factor is 1 for adding and 0.5 for subtracting; the water is 50 mol.
TEST(Gasmix, RecombinedComposition) {
    struct {
        const char* what;
        const char* answer;
        double f;
        double sign;
    } cases[] = {{"add", "1\n", 1.0, 1.0}, {"subtract", "2\n", 0.5, -1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mix m(c.answer);
        m.mix(0);
        const SpeciesTables& s = m.run.rec.spec;
        const GasTables& g = m.run.rec.gases;
        const GasState& st = m.run.gas;

        // Slots with water or gas, in slot order; slot 5 has neither, and
        // slot 9 lies above nspec.
        EXPECT_EQ(m.run.rec.autre.npgas, 4);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(g.rlist[n], n);
        EXPECT_EQ(g.rlist[5], 0);
        EXPECT_EQ(g.rmol[5], 0.0);
        EXPECT_EQ(g.rmol[9], 0.0);

        // Contributions scaled by the factor (moles; water 10 mol of H2O gas).
        EXPECT_EQ(st.fmult, c.f);
        const double d1 = c.f * 0.2, d2 = c.f * 10.0, d3 = c.f * 0.2, d4 = c.f * 0.05;
        EXPECT_DOUBLE_EQ(st.dmol[1], d1);
        EXPECT_DOUBLE_EQ(st.dmol[2], d2);
        EXPECT_DOUBLE_EQ(st.dmol[3], d3);
        EXPECT_DOUBLE_EQ(st.dmol[4], d4);
        EXPECT_EQ(st.dmol[5], 0.0);

        // Moles after recombination: subtracting more than the water holds
        // leaves negative amounts (H+, Na+) and a zero that stays listed (Cl-).
        const double r1 = c.sign * d1, r3 = 0.1 + c.sign * d3, r4 = c.sign * d4;
        const double wmol = 50.0 + c.sign * d2;
        const double kw = 18.0 * wmol * 0.001;
        EXPECT_DOUBLE_EQ(g.rmol[1], r1);
        EXPECT_DOUBLE_EQ(g.rmol[2], kw);  // back in kilograms
        EXPECT_DOUBLE_EQ(g.rmol[3], r3);
        EXPECT_DOUBLE_EQ(g.rmol[4], r4);
        if (c.sign < 0) {
            EXPECT_LT(g.rmol[1], 0.0);
            EXPECT_EQ(g.rmol[3], 0.0);
        }

        // Molalities per kilogram of the recombined water; water 1.0.
        EXPECT_DOUBLE_EQ(g.rmlt[1], r1 / kw);
        EXPECT_EQ(g.rmlt[2], 1.0);
        EXPECT_DOUBLE_EQ(g.rmlt[3], r3 / kw);
        EXPECT_DOUBLE_EQ(g.rmlt[4], r4 / kw);

        // Weights: grams per slot, their total, and ppm of that total.
        const double grams = r1 * 1.0 + wmol * 18.0 + r3 * 35.5 + r4 * 23.0;
        EXPECT_DOUBLE_EQ(s.wtkgg, grams * 0.001);
        EXPECT_DOUBLE_EQ(st.wtpwg, grams * 0.001 / kw);
        EXPECT_DOUBLE_EQ(s.amt[1], 1e6 * r1 / grams);
        EXPECT_DOUBLE_EQ(s.amt[2], 1e6 * wmol * 18.0 / grams);
        EXPECT_DOUBLE_EQ(s.amt[3], 1e6 * r3 * 35.5 / grams);
        EXPECT_DOUBLE_EQ(s.amt[4], 1e6 * r4 * 23.0 / grams);
        EXPECT_EQ(s.amt[5], 0.0);

        // The water analysis keeps its kilograms of water.
        EXPECT_DOUBLE_EQ(s.xmol[2], 0.9);
        EXPECT_EQ(s.xmol[3], 0.1);

        // Ar has an amount but no stoichiometry; N2 has terms, though above nspec.
        EXPECT_EQ(st.nexcl, 1);
        EXPECT_EQ(st.gexcl[1].view(), Name("Ar").view());
    }
}

// Excluded gases: an amount and no stoichiometry, in slot order; H2O only
// when its listing value was corrected to something else than 0.
TEST(Gasmix, ExcludedGasesInSlotOrder) {
    for (int igas : {0, 1}) {
        SCOPED_TRACE(igas);
        Mix m("1\n");
        GasTables& g = m.run.rec.gases;
        m.run.gas.nsto[1] = 0;
        g.gname[1] = "H2O";
        g.gpct[1] = 3.0;
        m.run.gas.nsto[3] = 0;
        g.gname[3] = "NaX";
        g.gpct[4] = 0.0;
        m.run.gas.nsto[4] = 0;  // no amount: not excluded
        m.mix(igas);
        ASSERT_EQ(m.run.gas.nexcl, 3);
        EXPECT_EQ(m.run.gas.gexcl[1].view(), Name("H2O").view());
        EXPECT_EQ(m.run.gas.gexcl[2].view(), Name("NaX").view());
        EXPECT_EQ(m.run.gas.gexcl[3].view(), Name("Ar").view());
    }
}

// Divisions by zero give IEEE results: all gas (wfgas 1) added to the water,
// and a gas basis that weighs nothing.
TEST(Gasmix, DivisionsByZeroGiveInfinitiesAndNaN) {
    Mix all_gas("1\n");
    all_gas.run.gas.wfgas = 1.0;
    all_gas.mix(0);
    EXPECT_TRUE(std::isinf(all_gas.run.gas.fmult));
    EXPECT_GT(all_gas.run.gas.fmult, 0.0);
    EXPECT_TRUE(std::isinf(all_gas.run.rec.gases.rmol[3]));
    EXPECT_TRUE(std::isnan(all_gas.run.rec.gases.rmlt[3]));  // Inf x (1 / Inf)

    Mix weightless("2\n");
    weightless.run.rec.gases.gwtkg = 0.0;
    weightless.mix(0);
    EXPECT_TRUE(std::isinf(weightless.run.gas.fmult));
    EXPECT_EQ(weightless.run.rec.autre.npgas, 4);
}

}  // namespace
}  // namespace halmor::test
