// The gas stoichiometry table read from GAS.STO, and the component basis the
// stoichiometries refer to. Files that are refused end whole runs: see
// gas_run_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "run/run.hpp"
#include "gas/gas.hpp"
#include "support/databases.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

// Each record holds a name, a weight, a term count and that many coefficient and component-index
// pairs; the checks below read CO2's pairs back as gcoef[2][1..3] and gidx[2][1..3], so its third
// term is coefficient -1.0 on component 2.
const std::string kH2O = gas_record("H2O", "18.0153", "1", {{"1.000", "2"}});
const std::string kCO2 = gas_record("CO2", "44.0098", "3", {{"1.000", "5"}, {"1.000", "1"}, {"-1.000", "2"}});
const std::string kH2S = gas_record("H2S", "34.0819", "2", {{"1.000", "6"}, {"1.000", "1"}});

// rdsto over a GAS.STO holding the given text.
struct Table : DirectRun {
    // The file must be written before it is opened on the unit iusto, and the open must come
    // before rdsto, which fills run.gas and run.rec from that unit.
    explicit Table(std::string_view file) {
        dir.put("GAS.STO", file);
        run.io.open_old(run.rec.input.iusto, "GAS.STO", io::Place::here());
        rdsto(run.io, run.rec, run.gas);
    }
};

// One row per case: what labels the trace, file is the whole GAS.STO text, ngas is the expected
// count, and more holds extra checks or nullptr for none.
struct Case {
    const char* what;
    std::string file;
    int ngas;
    std::function<void(const halmor::Run&)> more;
};

TEST(Rdsto, RecordsAndTheEndOfTheList) {
    const Case cases[] = {
        {"a blank name ends the list; that record lands in the next slot",
         lf({kH2O, kCO2, kH2S, gas_record("", "12.5", "0"), "gas list ends above; not read"}), 3,
         [](const halmor::Run& r) {
             // Slots count from 1: H2O at 1, CO2 at 2, H2S at 3. The blank record is still read
             // into slot 4, with weight 12.5, yet ngas stays 3, and slot 5 keeps its NONE fill.
             const GasTables& g = r.rec.gases;
             EXPECT_TRUE(g.gname[4].is_blank());
             EXPECT_EQ(g.gmw[4], 12.5);
             EXPECT_EQ(g.gname[5].view(), Name("NONE").view());
             EXPECT_EQ(g.gname[2].view(), Name("CO2").view());
             EXPECT_EQ(g.gmw[2], 44.0098);
             EXPECT_EQ(r.gas.nsto[1], 1);
             EXPECT_EQ(r.gas.nsto[2], 3);
             EXPECT_EQ(r.gas.nsto[3], 2);
             EXPECT_EQ(g.gcoef[2][3], -1.0);
             EXPECT_EQ(g.gidx[2][1], 5);
             EXPECT_EQ(g.gidx[2][3], 2);
             EXPECT_EQ(g.gidx[3][1], 6);
         }},
        {"the end of the file ends the list; the next slot keeps NONE", lf({kH2O, kCO2, kH2S}), 3,
         [](const halmor::Run& r) { EXPECT_EQ(r.rec.gases.gname[4].view(), Name("NONE").view()); }},
        {"a count of 0, a blank count or a short record: no stoichiometry, no terms read",
         lf({kH2O, gas_record("Ar", "39.948", "0", {{"1.000", "99"}}), gas_record("He", "4.0026", ""), "Ne"}), 4,
         [](const halmor::Run& r) {
             // Slot 2 has count 0, slot 3 a blank count, and slot 4 only a name, so its weight
             // reads as 0.0.
             for (int i = 2; i <= 4; ++i) EXPECT_EQ(r.gas.nsto[i], 0) << i;
             EXPECT_EQ(r.rec.gases.gidx[2][1], 0);
             EXPECT_EQ(r.rec.gases.gmw[3], 4.0026);
             EXPECT_EQ(r.rec.gases.gmw[4], 0.0);
             EXPECT_EQ(r.rec.gases.gname[4].view(), Name("Ne").view());
         }},
        {"a negative count is a gas without stoichiometry; its terms are not read",
         lf({kH2O, gas_record("Ar", "39.948", "-1", {{"1.000", "99"}}), kCO2}), 3,
         [](const halmor::Run& r) {
             // The term after the -1 count names component 99 but is skipped, so slot 2 keeps zero
             // index and coefficient, and the CO2 after it still reads its 3 terms.
             EXPECT_EQ(r.gas.nsto[2], 0);
             EXPECT_EQ(r.rec.gases.gidx[2][1], 0);
             EXPECT_EQ(r.rec.gases.gcoef[2][1], 0.0);
             EXPECT_EQ(r.gas.nsto[3], 3);
         }},
        {"numbers without a point take implied decimals",
         lf({kH2O, gas_record("CO2", "440098", "3", {{"1000", "5"}, {"2", "1"}, {"-1.000", "2"}})}), 2,
         [](const halmor::Run& r) {
             const GasTables& g = r.rec.gases;
             // The weight 440098 reads as 44.0098, with four implied places. The coefficients 1000
             // and 2 read as 1.0 and 0.002, with three.
             EXPECT_DOUBLE_EQ(g.gmw[2], 44.0098);
             EXPECT_DOUBLE_EQ(g.gcoef[2][1], 1.0);
             EXPECT_DOUBLE_EQ(g.gcoef[2][2], 0.002);
             EXPECT_EQ(g.gcoef[2][3], -1.0);
         }},
        {"a name with leading blanks is a gas", lf({kH2O, gas_record("   CO2", "44.0098", "0"), kH2S}), 3,
         [](const halmor::Run& r) { EXPECT_EQ(r.rec.gases.gname[2].view(), Name("   CO2").view()); }},
        {"only the first n terms are read; the rest of the record may hold anything",
         lf({kH2O, gas_record("H2S", "34.0819", "1", {{"1.000", "6"}, {"1.0x0", "zz"}})}), 2,
         [](const halmor::Run& r) {
             // The second pair, 1.0x0 and zz, would not parse as numbers. With a count of 1 it is
             // never read, so gidx[2][2] stays 0.
             EXPECT_EQ(r.gas.nsto[2], 1);
             EXPECT_EQ(r.rec.gases.gidx[2][1], 6);
             EXPECT_EQ(r.rec.gases.gidx[2][2], 0);
         }},
        {"30 gases and the end of the file fill the table", numbered_gases(30), 30,
         [](const halmor::Run& r) {
             // Thirty records followed by the end of the file give ngas 30, and the last one lands
             // in slot 30.
             EXPECT_EQ(r.rec.gases.gname[30].view(), Name("G30").view());
             EXPECT_EQ(r.gas.nsto[30], 1);
         }},
        {"30 gases and a blank record; nothing after it is read",
         numbered_gases(30) + lf({"", gas_record("G31", "10.0", "8")}), 30, nullptr},
        {"a blank record ends the list whatever its terms name",
         lf({kH2O, gas_record("", "1.0", "2", {{"1.000", "99"}, {"1.000", "0"}}), kCO2}), 1, nullptr},
        {"a blank record ends the list whatever its count", lf({kH2O, gas_record("", "", "9"), kCO2}), 1, nullptr},
        {"lines ending in CR LF", crlf({kH2O, ""}) + lf({kCO2}), 1,
         [](const halmor::Run& r) {
             // The CR before each LF does not spoil H2O's index 2. The empty CRLF line ends the
             // list, so the CO2 after it is not read and slot 2 stays blank.
             EXPECT_EQ(r.rec.gases.gidx[1][1], 2);
             EXPECT_TRUE(r.rec.gases.gname[2].is_blank());
         }},
        {"an empty file holds no gas", "", 0,
         [](const halmor::Run& r) { EXPECT_EQ(r.rec.gases.gname[1].view(), Name("NONE").view()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Table for each case, so no slots filled by one case carry into the next.
        Table t(c.file);
        EXPECT_EQ(t.run.gas.ngas, c.ngas);
        EXPECT_EQ(t.out(), "");  // the read writes nothing to the console
        if (c.more) c.more(t.run);
    }
}

// Slots 5 to 7 get fixed names and weights. HCO3- is kept, 6 becomes HS- and H4SiO4 becomes SiO2,
// whatever weights were there.
TEST(ComponentBasis, SlotsFiveToSevenTakeHco3HsAndSio2) {
    DirectRun d;
    halmor::Run& run = d.run;
    SpeciesTables& s = run.rec.spec;
    s.spname[5] = "HCO3-";
    s.spname[7] = "H4SiO4";
    s.gfw[5] = s.wform[4];  // carbonate typed as CO2
    s.gfw[6] = s.wform[7];  // sulfide as H2S
    s.gfw[7] = s.wform[10]; // silica as Si
    // Slot 8 is preset so the checks can show component_basis leaves it alone.
    s.gfw[8] = 55.0;
    s.spname[8] = "X";

    component_basis(run.rec);

    EXPECT_EQ(s.spname[5].view(), Name("HCO3-").view());
    EXPECT_EQ(s.spname[6].view(), Name("HS-").view());
    EXPECT_EQ(s.spname[7].view(), Name("SiO2").view());
    // The single-precision weights, widened.
    EXPECT_EQ(s.gfw[5], 61.02000045776367);
    // Exact equality holds because each weight is held in single precision and then widened. For
    // example, 61.02 stored as a float is 61.02000045776367.
    EXPECT_EQ(s.gfw[6], 33.07389831542969);
    EXPECT_EQ(s.gfw[7], 60.08430099487305);
    EXPECT_EQ(s.gfw[8], 55.0);
    EXPECT_EQ(s.spname[8].view(), Name("X").view());
}

}  // namespace
}  // namespace halmor::test
