// The conversion of the typed analysis into moles, molalities and ppm.
// Expected values are computed here in the documented order of operations
// with plain double arithmetic, so they match to the last bit.
#include "aqueous/conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "run/run.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

class ConversionTest : public ::testing::Test, protected test::DirectRun {
protected:
    SpeciesTables& s = run.rec.spec;
    Conditions& c = run.rec.autre;

    // The amount typed for a slot and the weight the catalogue gave it.
    void typed(int slot, double amount, double weight) {
        s.amt[slot] = amount;
        s.gfw[slot] = weight;
    }

    // Marks the moles and molalities of slots first..last with a value no
    // conversion produces, to show which slots were left alone.
    void mark(int first, int last) {
        for (int i = first; i <= last; ++i) {
            s.xmol[i] = -777.0;
            s.xmlt[i] = -777.0;
        }
    }
    void expect_marked(int i) {
        EXPECT_EQ(s.xmol[i], -777.0) << "slot " << i;
        EXPECT_EQ(s.xmlt[i], -777.0) << "slot " << i;
    }
};

TEST_F(ConversionTest, WorkedExamplePpt) {
    c.nspec = 4;
    c.iunit = 2;
    typed(3, 200.0, 40.0);
    s.gfw[4] = 50.0;
    s.amt[1] = 3.0;  // H+ is not touched by weight
    mark(4, 4);

    specie(run.rec, 1.0);

    EXPECT_EQ(s.xmol[2], 0.8);
    EXPECT_EQ(s.amt[2], 0.8 * 1000000.0);
    EXPECT_EQ(s.xmlt[2], 1.0);
    EXPECT_EQ(s.xmol[3], 5.0);
    EXPECT_EQ(s.amt[3], 200000.0);
    EXPECT_EQ(s.xmlt[3], 6.25);
    EXPECT_EQ(c.npres, 3);
    EXPECT_EQ(s.ilist[1], 1);
    EXPECT_EQ(s.ilist[2], 2);
    EXPECT_EQ(s.ilist[3], 3);
    EXPECT_EQ(s.ilist[4], 0);
    EXPECT_EQ(s.wtkg, 1.0);
    EXPECT_EQ(s.wtpw, 1.25);
    EXPECT_EQ(s.amt[4], 0.0);
    expect_marked(4);
    EXPECT_EQ(s.amt[1], 3.0);
}

TEST_F(ConversionTest, ByWeightWithOnlyZeroAmountsLeavesWaterAlone) {
    c.nspec = 6;
    c.iunit = 1;
    for (int i = 3; i <= 6; ++i) s.gfw[i] = 10.0 * i;
    mark(3, 6);

    specie(run.rec, 1.0);

    EXPECT_EQ(c.npres, 2);
    EXPECT_EQ(s.ilist[1], 1);
    EXPECT_EQ(s.ilist[2], 2);
    EXPECT_EQ(s.ilist[3], 0);
    EXPECT_EQ(s.xmol[2], 1.0);
    EXPECT_EQ(s.amt[2], 1000000.0);
    EXPECT_EQ(s.xmlt[2], 1.0);
    EXPECT_EQ(s.wtkg, 1.0);
    EXPECT_EQ(s.wtpw, 1.0);
    for (int i = 3; i <= 6; ++i) {
        expect_marked(i);
        EXPECT_EQ(s.amt[i], 0.0);
    }
}

TEST_F(ConversionTest, PptAmountBecomesPpm) {
    c.nspec = 3;
    c.iunit = 2;
    typed(3, 10.0, 35.4527);

    specie(run.rec, 1.0);

    EXPECT_EQ(s.xmol[3], 10000.0 / (35.4527 * 1000.0));
    EXPECT_EQ(s.amt[3], 10000.0);
    const double kw = (1.0 * 1000.0 - 10.0) / 1000.0;
    EXPECT_EQ(s.xmol[2], kw);
    EXPECT_EQ(s.xmlt[3], s.xmol[3] / kw);
}

// Per cent, with a negative, a tiny and a zero amount: all but the zero are
// present and converted alike.
TEST_F(ConversionTest, NegativeAndTinyAmountsArePresent) {
    c.nspec = 6;
    c.iunit = 3;
    typed(3, 2.5, 35.4527);
    typed(4, -0.4, 96.0636);
    typed(5, 0.0, 61.0);
    typed(6, 1.0e-300, 33.0);
    mark(5, 5);

    specie(run.rec, 1.0);

    double sum = 0.0;
    sum += 2.5;
    sum += -0.4;
    sum += 0.0;
    sum += 1.0e-300;
    const double kw = (1.0 * 100.0 - sum) / 100.0;

    EXPECT_EQ(c.npres, 5);
    EXPECT_EQ(s.ilist[3], 3);
    EXPECT_EQ(s.ilist[4], 4);
    EXPECT_EQ(s.ilist[5], 6);
    EXPECT_EQ(s.xmol[2], kw);

    const double x4 = (-0.4 * 1000.0) / (96.0636 * 100.0);
    EXPECT_EQ(s.xmol[4], x4);
    EXPECT_LT(s.xmol[4], 0.0);
    EXPECT_EQ(s.amt[4], (-0.4 * 1000000.0) / 100.0);
    EXPECT_EQ(s.xmlt[4], x4 / kw);

    const double x6 = (1.0e-300 * 1000.0) / (33.0 * 100.0);
    EXPECT_EQ(s.xmol[6], x6);
    EXPECT_GT(s.xmol[6], 0.0);
    EXPECT_EQ(s.amt[6], (1.0e-300 * 1000000.0) / 100.0);
    EXPECT_EQ(s.xmlt[6], x6 / kw);

    expect_marked(5);
    EXPECT_EQ(s.wtpw, 1.0 / kw);
}

// mg/l: the basis is one litre weighing dens kilograms; amounts stay as typed.
// Slots above nspec are never read or changed.
TEST_F(ConversionTest, MgPerLitreUsesTheDensityAndKeepsAmounts) {
    c.nspec = 4;
    c.iunit = 1;
    typed(3, 1200.0, 35.4527);
    typed(4, 50.0, 96.0636);
    typed(5, 99.0, 1.0);  // an additional species
    mark(5, 70);

    specie(run.rec, 1.05);

    const double kw = (1.05 * 1000000.0 - (1200.0 + 50.0)) / 1000000.0;
    EXPECT_EQ(s.xmol[2], kw);
    EXPECT_EQ(s.amt[2], kw * 1000000.0);
    EXPECT_EQ(s.amt[3], 1200.0);
    EXPECT_EQ(s.amt[4], 50.0);
    EXPECT_EQ(s.xmol[3], (1200.0 * 1000.0) / (35.4527 * 1000000.0));
    EXPECT_EQ(s.xmlt[4], ((50.0 * 1000.0) / (96.0636 * 1000000.0)) / kw);
    EXPECT_EQ(s.wtkg, 1.05);
    EXPECT_EQ(s.wtpw, 1.05 / kw);
    EXPECT_EQ(c.npres, 4);
    EXPECT_EQ(s.amt[5], 99.0);
    for (int i = 5; i <= 70; ++i) expect_marked(i);
}

// By weight, solutes weighing all of the basis leave no water: the
// molalities and wtpw become infinite; more than all of it gives negative
// water and negative molalities. Neither raises anything.
TEST_F(ConversionTest, ByWeightWithNoWaterOrLess) {
    struct Case {
        double amount;  // ppm of slot 3
        double kw;
        double xmlt3;
        double wtpw;
    };
    const double y3 = (1500000.0 * 1000.0) / (50.0 * 1000000.0);
    const double kw_neg = (1.0 * 1000000.0 - 1500000.0) / 1000000.0;
    const Case cases[] = {
        {1000000.0, 0.0, INFINITY, INFINITY},
        {1500000.0, kw_neg, y3 / kw_neg, 1.0 / kw_neg},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.amount);
        c.nspec = 3;
        c.iunit = 1;
        typed(3, k.amount, 50.0);
        specie(run.rec, 1.0);
        EXPECT_EQ(s.xmol[2], k.kw);
        EXPECT_EQ(s.xmlt[3], k.xmlt3);
        EXPECT_EQ(s.wtpw, k.wtpw);
        EXPECT_EQ(s.xmlt[2], 1.0);
    }
    EXPECT_LT(kw_neg, 0.0);
}

TEST_F(ConversionTest, MolesWithHPlusGiven) {
    c.nspec = 5;
    c.iunit = 4;
    const double h = 3.16e-8, water = 1.2, cl = 0.0353, hco3 = 2.95e-3;
    typed(1, h, 1.00794);
    typed(2, water, 18.01528);
    typed(3, cl, 35.4527);
    typed(4, 0.0, 96.0636);
    typed(5, hco3, 61.02000045776367);
    s.amt[6] = 7.0;  // above nspec
    mark(4, 4);
    mark(6, 6);

    specie(run.rec, 1.0);

    double sum = 1000.0 * water;
    const double g1 = h * 1.00794;
    sum += g1;
    const double g3 = cl * 35.4527;
    sum += g3;
    const double g5 = hco3 * 61.02000045776367;
    sum += g5;
    const double r = 1.0 / sum;

    EXPECT_EQ(c.npres, 4);
    EXPECT_EQ(s.ilist[1], 1);
    EXPECT_EQ(s.ilist[2], 2);
    EXPECT_EQ(s.ilist[3], 3);
    EXPECT_EQ(s.ilist[4], 5);
    EXPECT_EQ(s.xmol[1], h);
    EXPECT_EQ(s.xmlt[1], h / water);
    EXPECT_EQ(s.xmol[2], water);
    EXPECT_EQ(s.xmlt[2], 1.0);
    EXPECT_EQ(s.xmol[5], hco3);
    EXPECT_EQ(s.xmlt[5], hco3 / water);
    EXPECT_EQ(s.wtkg, sum * 0.001);
    EXPECT_EQ(s.wtpw, (sum * 0.001) / water);
    EXPECT_EQ(s.amt[1], (1000000.0 * g1) * r);
    EXPECT_EQ(s.amt[2], (1000000.0 * (1000.0 * water)) * r);
    EXPECT_EQ(s.amt[3], (1000000.0 * g3) * r);
    EXPECT_EQ(s.amt[4], 0.0);
    EXPECT_EQ(s.amt[5], (1000000.0 * g5) * r);
    expect_marked(4);
    expect_marked(6);
    EXPECT_EQ(s.amt[6], 7.0);
}

TEST_F(ConversionTest, MolesWithOnlyWater) {
    c.nspec = 3;
    c.iunit = 4;
    typed(2, 1.0, 18.01528);

    specie(run.rec, 1.0);

    EXPECT_EQ(c.npres, 1);
    EXPECT_EQ(s.ilist[1], 2);
    EXPECT_EQ(s.wtkg, 1.0);
    EXPECT_EQ(s.wtpw, 1.0);
    EXPECT_EQ(s.amt[2], (1000000.0 * 1000.0) * (1.0 / 1000.0));
    EXPECT_DOUBLE_EQ(s.amt[2], 1000000.0);
    EXPECT_EQ(s.xmlt[2], 1.0);
}

// Water typed as 0 kilograms: the divisions give IEEE infinities (with the
// sign of the amount) and raise nothing.
TEST_F(ConversionTest, MolesWithZeroWaterGivesInfinities) {
    c.nspec = 4;
    c.iunit = 4;
    typed(3, 0.5, 35.4527);
    typed(4, -0.05, 96.0636);

    specie(run.rec, 1.0);

    EXPECT_EQ(c.npres, 2);
    EXPECT_EQ(s.ilist[1], 3);
    EXPECT_EQ(s.ilist[2], 4);
    EXPECT_EQ(s.xmlt[3], INFINITY);
    EXPECT_EQ(s.xmlt[4], -INFINITY);
    const double sum = (1000.0 * 0.0 + 0.5 * 35.4527) + -0.05 * 96.0636;  // positive
    EXPECT_EQ(s.wtkg, sum * 0.001);
    EXPECT_EQ(s.wtpw, INFINITY);
    EXPECT_EQ(s.amt[3], (1000000.0 * (0.5 * 35.4527)) * (1.0 / sum));
    EXPECT_EQ(s.amt[2], 0.0);
    EXPECT_EQ(s.amt[1], 0.0);
}

// Nothing typed at all: the total weight is 0, so its reciprocal is
// infinite and every amount becomes 0 x Inf = NaN; wtpw is 0/0.
TEST_F(ConversionTest, MolesWithNothingTypedGivesNaN) {
    c.nspec = 3;
    c.iunit = 4;

    specie(run.rec, 1.0);

    EXPECT_EQ(c.npres, 0);
    EXPECT_EQ(s.wtkg, 0.0);
    EXPECT_TRUE(std::isnan(s.wtpw));
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isnan(s.amt[i])) << "slot " << i;
    EXPECT_EQ(s.amt[4], 0.0);
}

}  // namespace
}  // namespace halmor
