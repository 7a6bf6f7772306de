// The records start with their fixed values, and the text fields behave as
// whole blank-padded fields.
#include <gtest/gtest.h>

#include "model/records.hpp"
#include "runfiles/parameters.hpp"

namespace halmor {
namespace {

TEST(Text, PadsCutsAndComparesWhole) {
    // Text<N> always holds exactly N characters: shorter input is padded with blanks and longer
    // input is cut, so "B(OH)3(aq)", ten characters, keeps only its first eight, "B(OH)3(a".
    Text<8> t("Cl-");
    EXPECT_EQ(t.view(), "Cl-     ");
    t = "B(OH)3(aq)";
    EXPECT_EQ(t.view(), "B(OH)3(a");
    // Equality compares the padded fields whole, so trailing blanks make no difference but a
    // leading blank does.
    EXPECT_TRUE(Text<8>("H+") == Text<8>("H+      "));
    EXPECT_FALSE(Text<8>("H+") == Text<8>(" H+"));
    EXPECT_TRUE(Text<20>().is_blank());
    EXPECT_FALSE(Text<20>("   x").is_blank());
}

TEST(Records, UnitNumbers) {
    // The unit numbers are already set when Records is constructed, with no setup call needed.
    Records r;
    EXPECT_EQ(r.input.iukey, 5);
    EXPECT_EQ(r.input.iusto, 8);
    EXPECT_EQ(r.input.iuspr, 9);
    EXPECT_EQ(r.input.iudbf, 7);
    EXPECT_EQ(r.outpu.iuder, 10);
    EXPECT_EQ(r.outpu.iuderg, 11);
    EXPECT_EQ(r.outpu.iurep, 3);
    EXPECT_EQ(r.outpu.iuscr, 6);
    EXPECT_EQ(r.outpu.iupluv, 14);
    EXPECT_EQ(r.outpu.iupluvg, 15);
}

TEST(Records, InitialTables) {
    Records r;
    // Present-slot lists read 1, 2 and then 0 before any analysis.
    EXPECT_EQ(r.spec.ilist[1], 1);
    EXPECT_EQ(r.spec.ilist[2], 2);
    EXPECT_EQ(r.spec.ilist[3], 0);
    EXPECT_EQ(r.gases.rlist[1], 1);
    EXPECT_EQ(r.gases.rlist[2], 2);
    // The lists are read 1-based, so index 70 is checked as the last expected slot.
    EXPECT_EQ(r.gases.rlist[70], 0);
    // Slots never filled are NONE with amount 0; gas names too.
    EXPECT_EQ(r.spec.spname[1].view(), "NONE                ");
    EXPECT_EQ(r.spec.spname[70].view(), "NONE                ");
    EXPECT_EQ(r.spec.amt[70], 0.0);
    EXPECT_EQ(r.gases.gname[30].view(), "NONE                ");
    EXPECT_EQ(r.spec.ufac[1], 1000000.0);
    EXPECT_EQ(r.spec.ufac[2], 1000.0);
    EXPECT_EQ(r.spec.ufac[3], 100.0);
    // Title lines are indexed 1 to 20; index 0 is never checked.
    for (int t = 1; t <= 20; ++t) EXPECT_TRUE(r.autre.title[t].is_blank());
    EXPECT_EQ(r.autre.nspec, 0);
    EXPECT_EQ(r.autre.npgas, 0);
}

TEST(Records, AlternativeFormsHoldWidenedSinglePrecisionWeights) {
    Records r;
    struct Form {
        const char* name;
        double held;  // the single-precision value nearest the written weight, widened
    };
    // Each expected weight is the single-precision value of the written weight, widened to double,
    // so EXPECT_EQ can compare exactly; for example, 60.01 held as a float widens to
    // 60.0099983215332.
    const Form forms[10] = {{"CO3--", 60.0099983215332},   {"HCO3-", 61.02000045776367},
                            {"H2CO3", 62.029998779296875}, {"CO2", 44.0099983215332},
                            {"C", 12.010000228881836},     {"HS-", 33.07389831542969},
                            {"H2S", 34.08190155029297},    {"S--", 32.066001892089844},
                            {"SiO2", 60.08430099487305},   {"Si", 28.085500717163086}};
    for (int k = 1; k <= 10; ++k) {
        // Alternative form k sits in species slot 70 + k, that is slots 71 to 80, while its weight
        // sits at wform[k].
        EXPECT_EQ(r.spec.spname[70 + k], Name(forms[k - 1].name)) << k;
        EXPECT_EQ(r.spec.wform[k], forms[k - 1].held) << k;
    }
}

TEST(FileParams, DefaultsAreTheWidenedValues) {
    FileParams p;
    EXPECT_EQ(p.derpar[1], 9.999999960041972e-13);
    // derpar[7] holds 1.0e-21 as an exact double, while plvpar[18] below holds a widened
    // single-precision value.
    EXPECT_EQ(p.derpar[7], 1.0e-21);
    EXPECT_EQ(p.derpar[8], 1.0);
    EXPECT_EQ(p.plvpar[1], 9.999999960041972e-13);
    EXPECT_EQ(p.plvpar[3], 500.0);
    EXPECT_EQ(p.plvpar[14], 90.0);
    EXPECT_EQ(p.plvpar[18], 9.999999682655225e-21);
    EXPECT_EQ(p.mtrys[2], 1.0);
    EXPECT_EQ(p.mtrys[3], 9.999999747378752e-5);
    EXPECT_EQ(p.mtrys[4], 1.0000000116860974e-7);
    EXPECT_EQ(p.mtrys[70], 1.0000000116860974e-7);
    // The expected tables are 0-based copies of the 1-based fields, hence the i - 1 offset.
    const int derint[11] = {0, 1, 0, 0, 70, 3, 0, 1, 0, 0, 0};
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(p.derint[i], derint[i - 1]) << i;
    const int plvint[18] = {0, 3, 0, 1, 70, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(p.plvint[i], plvint[i - 1]) << i;
}

}  // namespace
}  // namespace halmor
