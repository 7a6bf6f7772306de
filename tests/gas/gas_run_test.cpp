// Whole runs through the gas phase: gas-only in both input modes, gas added
// to and subtracted from a water, an empty GAS.STO, and files that do not fit.
//
// The report figures come from the documented arithmetic, done by hand for
// the gas-only runs (their inputs are chosen so that most figures are exact)
// and in an offline double-precision computation for the runs with water.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "gas/gas_support.hpp"
#include "support/console_text.hpp"
#include "support/databases.hpp"
#include "support/file_text.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {
namespace {

// Seven component species; slot 7 is named H4SiO4 as in some database versions.
const std::string kKestoban =
    lf({"KESTOBAN test database, component species", species_line("H+", " 1", "1.00000"),
        species_line("H2O", " 0", "18.00000"), species_line("Cl-", "-1", "35.50000"),
        species_line("O2(aq)", " 0", "32.00000"), species_line("HCO3-", "-1", "61.00000"),
        species_line("HS-", "-1", "33.00000"), species_line("H4SiO4", " 0", "96.00000")});

// Five gases, a blank record that ends the list, and a note that is not read.
const std::string kGasSto =
    lf({gas_record("H2O", "18.0000", "1", {{"1.000", "2"}}),
        gas_record("CO2", "44.0000", "3", {{"1.000", "5"}, {"1.000", "1"}, {"-1.000", "2"}}),
        gas_record("He", "4.0000", "0"),
        gas_record("CH4", "16.0000", "4", {{"1.000", "5"}, {"1.000", "1"}, {"1.000", "2"}, {"-2.000", "4"}}),
        gas_record("H2S", "34.0000", "2", {{"1.000", "6"}, {"1.000", "1"}}),  //
        "", "the list ends at the blank record above"});

// The last lines of the gas-only question.
const std::string kGasOnlyQuestion = lf({"    Do you want gas calculations only ?", ""});

// The title lines that open the gas-only report.
std::string gas_title(std::string_view line1) { return crlf({"1  " + pad(line1, 80), "   " + rep(' ', 80)}); }

// The gas-only question as the console shows it, and what the gas dialogue
// shows after it up to the correction question. amounts: the listing
// figures of gas slots 1..5; slot 6 holds the blank record.
std::string gas_dialogue(const std::array<std::string_view, 5>& amounts) {
    return kGasOnlyQuestion + gas_data_prompts({"CO2   ", "He    ", "CH4   ", "H2S   "}) +
           gas_listing({{"H2O   ", amounts[0]},
                        {"CO2   ", amounts[1]},
                        {"He    ", amounts[2]},
                        {"CH4   ", amounts[3]},
                        {"H2S   ", amounts[4]},
                        {"      ", "0.00000E+00"}}) +
           kGasCorrectQuestion;
}

// The report of a gas-only run with He and CH4 typed: the title lines, the
// GASES table with the lines given, the stoichiometries of the H2O gas, He
// and CH4 at the amounts given (He has none and is excluded), the factor 1,
// the contributions given, a charge balance of 0 and the weight given.
std::string gas_only_report(std::string_view title, std::string_view wfgas, std::string_view xh2o,
                            std::initializer_list<std::string_view> table, std::string_view h2o_moles,
                            std::string_view he_moles, std::string_view ch4_moles,
                            std::initializer_list<std::string_view> contributions, std::string_view weight) {
    return gas_title(title) + gases_head(wfgas, xh2o) + crlf(table) + kStoichiometriesHead +
           crlf({"  " + std::string(h2o_moles) + " moles H2O   :  1.00* H2O    ",
                 "  " + std::string(he_moles) + " He      :  No stoichiometry data for this gas",
                 "  " + std::string(ch4_moles) +
                     " moles CH4   :  1.00* HCO3-   1.00* H+      1.00* H2O    -2.00* O2(aq) ",
                 "", "  Amounts exclude the following gases:  He" + rep(' ', 18), "",
                 "  Multiplication factor: .10000E+01", ""}) +
           crlf(contributions) +
           crlf({"", "          Charge balance on these amounts is: 0.00000000E+00",
                 "          Total weight in kilograms is:    " + std::string(weight)});
}

TEST(GasRun, GasOnlyMolePerCent) {
    // He and CH4 at 50 mole per cent each, H2O mole fraction 0.75: the weights
    // 18 x 0.75, 4 x 0.125 and 16 x 0.125 sum to 16, so the weight fractions
    // are 13.5/16, 0.5/16 and 2/16 and the moles per kilogram 843.75/18 =
    // 46.875, 31.25/4 = 7.8125 and 125/16 = 7.8125; per kilogram of H2O gas
    // 7.8125/0.84375 = 250/27 for both, and 1/0.84375 = 32/27 kg per kg.
    // Per gas basis CH4 gives 7.8125 mol of HCO3- and H+, -15.625 of O2(aq)
    // and, with the 46.875 mol of H2O gas, 54.6875 mol of water; the charges
    // cancel, and the weight is 7.8125 + 984.375 - 500 + 61.02... x 7.8125 g.
    Scratch dir;
    RunResult r = run_over(dir, kKestoban, kGasSto, "7\nGas only test\n\nY\n1\n0\n50\n50\n0\nN\n0.1 0.75\nN\n");

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.get("HALOUT.DAT"),
              gas_only_report("Gas only test", "0.100000", "0.750000",
                              {"    H2O         0.00000   .84375E+00     .84375E+00     .10000E+01",
                               "    He         50.00000   .31250E-01     .78125E+01     .92593E+01",
                               "    CH4        50.00000   .12500E+00     .78125E+01     .92593E+01", "",
                               "    Total weight in kilograms:              1.00000        1.18519", ""},
                              ".46875E+02", ".78125E+01", ".78125E+01",
                              {"          H+      : 0.781250E+01", "          H2O     : 0.546875E+02",
                               "          O2(aq)  : -.156250E+02", "          HCO3-   : 0.781250E+01"},
                              "0.968906"));

    // The dialogue ends with the coupling figures: no direction question, no run files.
    const std::string tail =
        gas_dialogue({"0.00000E+00", "0.00000E+00", "0.50000E+02", "0.50000E+02", "0.00000E+00"}) +
        coupling_mole_per_cent("0.100000", "0.750000");
    EXPECT_TRUE(r.out.ends_with(tail)) << r.out;
    for (const char* f : {"DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"}) EXPECT_FALSE(dir.exists(f)) << f;
}

TEST(GasRun, GasOnlyMoles) {
    // 1 mol He and 3 mol CH4 with 2.0 kg of H2O gas: 2000 + 4 + 48 = 2052 g,
    // so 2.052 kg and 1.026 kg per kg of H2O gas; mole per cent 25 and 75;
    // per kilogram of H2O gas 0.5 and 1.5; H2O 2000/18 mol; xh2o =
    // 1 - 4 / (2000/18 + 4). Per gas basis CH4 gives 3 mol of HCO3- and H+,
    // -6 of O2(aq) and 3 of water besides the 111.1 mol of H2O gas.
    Scratch dir;
    RunResult r = run_over(dir, kKestoban, kGasSto, "7\nGas only, moles\n\nY\n2\n0\n1\n3\n0\nN\n2.0 0.1\nN\n");

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.get("HALOUT.DAT"),
              gas_only_report("Gas only, moles", "0.100000", "0.965251",
                              {"    H2O         0.00000   .97466E+00     .20000E+01     .10000E+01",
                               "    He         25.00000   .19493E-02     .10000E+01     .50000E+00",
                               "    CH4        75.00000   .23392E-01     .30000E+01     .15000E+01", "",
                               "    Total weight in kilograms:              2.05200        1.02600", ""},
                              ".11111E+03", ".10000E+01", ".30000E+01",
                              {"          H+      : 0.300000E+01", "          H2O     : 0.114111E+03",
                               "          O2(aq)  : -.600000E+01", "          HCO3-   : 0.300000E+01"},
                              "2.048060"));

    // Amounts that are not per cent draw no warning in this mode.
    const std::string tail =
        gas_dialogue({"0.00000E+00", "0.00000E+00", "0.10000E+01", "0.30000E+01", "0.00000E+00"}) +
        coupling_moles("2.000000", "0.100000");
    EXPECT_TRUE(r.out.ends_with(tail)) << r.out;
}

const std::string kGasVariant = "    Do you also want a file including the data with GAS ?\n";

// The gas report as it follows the aqueous report.
std::string gas_block_of(const std::string& halout) {
    const std::size_t at = halout.find(crlf({kRule, rep(' ', 34) + "GASES"}));
    return at == std::string::npos ? std::string() : halout.substr(at);
}

TEST(GasRun, AddedToAWater) {
    // Water: 3550 ppm Cl- (0.1 mol) and 600 ppm silica typed as SiO2, in
    // 0.99585 kg of water. Gas: CO2 90 and H2S 10 mole per cent, H2O mole
    // fraction 0.5, weight fraction 0.2 of the discharge, added: the factor
    // is 0.2 / 0.8. CH4 and He have no amount and no line. The GASES table
    // shows the H2O gas in kilograms per kilogram of gas, the stoichiometries
    // in moles. O2(aq) has neither water nor gas and is not listed.
    Scratch dir;
    RunResult r = run_over(dir, kKestoban, kGasSto,
                           "7\nRecombination test A\n\nN\n1\n3550\n0\n0\n0\n600\n1\n\nN\n7.0 25.0\n"
                           "Y\n1\n90\n0\n0\n10\nN\n0.2 0.5\nN\n1\n"
                           "1\nY\nY\nN\n");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string halout = dir.get("HALOUT.DAT");
    const std::string block = gas_block_of(halout);
    // Right after the aqueous report, which ends with its charge balance.
    EXPECT_TRUE(halout.substr(0, halout.size() - block.size())
                    .ends_with(crlf({"    Charge balance:                 -.1000E+00", ""})));
    EXPECT_EQ(block,
              gases_head("0.200000", "0.500000") +
                  crlf({"    H2O         0.00000   .29508E+00     .29508E+00     .10000E+01",
                        "    CO2        90.00000   .64918E+00     .14754E+02     .50000E+02",
                        "    H2S        10.00000   .55738E-01     .16393E+01     .55556E+01", "",
                        "    Total weight in kilograms:              1.00000        3.38889", ""}) +
                  kStoichiometriesHead +
                  crlf({"  .16393E+02 moles H2O   :  1.00* H2O    ",
                        "  .14754E+02 moles CO2   :  1.00* HCO3-   1.00* H+     -1.00* H2O    ",
                        "  .16393E+01 moles H2S   :  1.00* HS-     1.00* H+     ", "", "",
                        "  Moles of species to be added to    1.00000 kg of solution",
                        "   to obtain desired gas/water proportions", "",  //
                        "  Multiplication factor: .25000E+00", "",       //
                        "          H+      : 0.409836E+01", "          H2O     : 0.409836E+00",
                        "          HCO3-   : 0.368852E+01", "          HS-     : 0.409836E+00", "",
                        "          Charge balance on these amounts is: 0.16653345E-15",
                        "          Total weight in kilograms is:    0.250104"}) +
                  kAddedTitle + kHydrogenIonNote + kRecombinedHead +
                  crlf({"      H+        0.32784E+04    0.40984E+01    0.40852E+01",
                        "      H2O       0.80251E+06    0.10032E+01    0.10000E+01",
                        "      Cl-       0.28398E+04    0.10000E+00    0.99678E-01",
                        "      HCO3-     0.18004E+06    0.36885E+01    0.36767E+01",
                        "      HS-       0.10843E+05    0.40984E+00    0.40852E+00",
                        "      SiO2      0.47996E+03    0.99860E-02    0.99538E-02", "",
                        "    Total weight in kilograms:    1.250104       1.246083", "",
                        "     Water expressed in kilograms except in ppm column"}));

    // The recombined composition as a run file: rlist with rmol, pH 0.0.
    EXPECT_EQ(dir.get("DERRUN.GAS"),
              derrun_set("Recombination test A", "",
                         " 0.100E-11  0.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    ",
                         crlf({"    1 H+           0.409836065574E+01 0.100000000000E-06  1.00000000000    ",
                               "    2 H2O          0.100322704918E+01 0.100000000000E+01  1.00000000000    ",
                               "    3 Cl-          0.100000000000E+00 0.999999974738E-04  1.00000000000    ",
                               "    5 HCO3-        0.368852459016E+01 0.100000001169E-06  1.00000000000    ",
                               "    6 HS-          0.409836065574E+00 0.100000001169E-06  1.00000000000    ",
                               "    7 SiO2         0.998596954721E-02 0.100000001169E-06  1.00000000000    "})));
    EXPECT_TRUE(dir.exists("DERRUN.DAT"));
    EXPECT_EQ(count(r.out, kDirectionQuestion), 1);
    EXPECT_EQ(count(r.out, kGasVariant), 1);
}

TEST(GasRun, SubtractedFromAWaterInMoles) {
    // Water in moles with H+: 0.001 H+, 1.0 kg water, 0.001 Cl-, 0.002 HCO3-
    // (1.00016 kg of solution). Gas in moles: CO2 0.5, He 0.1, H2S 0.2 with
    // 1.0 kg of H2O gas, weight fraction 0.01, subtracted: more H+, HCO3-
    // and HS- go than the water holds, so they end negative.
    Scratch dir;
    RunResult r = run_over(dir, kKestoban, kGasSto,
                           "7\nRecombination test B\n\nN\n4\n0.001\n1.0\n0.001\n0\n0.002\n2\n0\n0\nN\n6.5 90.0\n"
                           "Y\n2\n0.5\n0.1\n0\n0.2\nN\n1.0 0.01\nN\n3\n2\n"
                           "1\nN\nY\nN\n");
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(gas_block_of(dir.get("HALOUT.DAT")),
              gases_head("0.010000", "0.985804") +
                  crlf({"    H2O         0.00000   .97163E+00     .10000E+01     .10000E+01",
                        "    CO2        62.50000   .21376E-01     .50000E+00     .50000E+00",
                        "    He         12.50000   .38865E-03     .10000E+00     .10000E+00",
                        "    H2S        25.00000   .66071E-02     .20000E+00     .20000E+00", "",
                        "    Total weight in kilograms:              1.02920        1.02920", ""}) +
                  kStoichiometriesHead +
                  crlf({"  .55556E+02 moles H2O   :  1.00* H2O    ",
                        "  .50000E+00 moles CO2   :  1.00* HCO3-   1.00* H+     -1.00* H2O    ",
                        "  .10000E+00 He      :  No stoichiometry data for this gas",
                        "  .20000E+00 moles H2S   :  1.00* HS-     1.00* H+     ", "", "",
                        "  Amounts of species to be removed from   1.00016 kgof solution",
                        "   to obtain desired gas/water proportions", "",  //
                        "  Amounts exclude the following gases:  He" + rep(' ', 18), "",
                        "  Multiplication factor: .97178E-02", "",  //
                        "          H+      : 0.680248E-02", "          H2O     : 0.535020E+00",
                        "          HCO3-   : 0.485891E-02", "          HS-     : 0.194356E-02", "",
                        "          Charge balance on these amounts is: -.21684043E-18",
                        "          Total weight in kilograms is:    0.009998"}) +
                  kSubtractedTitle + kRecombinedHead +
                  crlf({"      H+        -.58601E+01    -.58025E-02    -.58589E-02",
                        "      H2O       0.10002E+07    0.99037E+00    0.10000E+01",
                        "      Cl-       0.35853E+02    0.10000E-02    0.10097E-02",
                        "      HCO3-     -.17618E+03    -.28589E-02    -.28867E-02",
                        "      HS-       -.64920E+02    -.19436E-02    -.19625E-02", "",
                        "    Total weight in kilograms:    0.990161       0.999789", "",
                        "     Water expressed in kilograms except in ppm column"}));

    // The direction answer 3 brings the question back; the gas variant is
    // offered and declined.
    EXPECT_EQ(count(r.out, kDirectionQuestion + kDirectionQuestion), 1);
    EXPECT_EQ(count(r.out, kGasVariant), 1);
    EXPECT_TRUE(dir.exists("DERRUN.DAT"));
    EXPECT_FALSE(dir.exists("DERRUN.GAS"));
}

const std::string kEmptyWarning = lf({"", "", "    WARNING:  gas data file is empty or unassigned !", "", ""});

TEST(GasRun, EmptyGasFileInTheGasOnlyModeStops) {
    Scratch dir;
    RunResult r = run_over(dir, kKestoban, "", "7\nNo gases\n\nY\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with(kGasOnlyQuestion + kEmptyWarning)) << r.out;
    EXPECT_EQ(dir.get("HALOUT.DAT"), gas_title("No gases"));
}

TEST(GasRun, EmptyGasFileAfterTheWaterWritesRunFilesOnceAndStops) {
    Scratch dir;
    // The answers end after the first "another file ?": a second menu, or the
    // gas dialogue, would meet the end of the input.
    RunResult r = run_over(dir, kKestoban, "", "7\nNo gases\n\nN\n1\n3550\n0\n0\n0\n0\n\nN\n7.0 25.0\nY\n1\nY\nN\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::size_t warning = r.out.find(lf({"    Is there a gas analysis ?", ""}) + kEmptyWarning);
    ASSERT_NE(warning, std::string::npos) << r.out;
    const std::string after = r.out.substr(warning);
    EXPECT_EQ(count(after, "Enter the appropriate number to create an input file for:"), 1);
    EXPECT_EQ(count(r.out, "Okay... I have some results for you"), 0);
    EXPECT_EQ(count(r.out, kGasVariant), 0);
    EXPECT_TRUE(r.out.ends_with(kAnother));
    EXPECT_TRUE(dir.exists("DERRUN.DAT"));
    EXPECT_FALSE(dir.exists("DERRUN.GAS"));
    // Nothing of the gas report.
    EXPECT_EQ(count(dir.get("HALOUT.DAT"), "GASES"), 0);
}

// A GAS.STO that does not fit the tables, or that holds a letter in a
// numeric column, ends the run with one diagnostic line; the report holds
// the complete title lines and the console nothing of the gas dialogue.
TEST(GasRun, FilesThatDoNotFitAreRefused) {
    const std::string h2o = gas_record("H2O", "18.0000", "1", {{"1.000", "2"}});
    const struct {
        const char* what;
        std::string file;
        const char* names;  // what the diagnostic names besides GAS.STO
    } cases[] = {
        {"a 31st gas", numbered_gases(31), "line 31"},
        {"a 31st gas without terms", numbered_gases(30) + lf({gas_record("Ne", "20.1797", "0")}), "line 31"},
        {"eight terms", lf({h2o, gas_record("C2H6", "30.0000", "8", {{"1.000", "5"}})}), "line 2"},
        {"a term naming slot 0", lf({h2o, gas_record("H2S", "34.0000", "2", {{"1.000", "6"}, {"1.000", "0"}})}),
         "line 2"},
        {"a term naming slot 71",
         lf({h2o, gas_record("H2S", "34.0000", "2", {{"1.000", "6"}, {"1.000", "1"}}),
             gas_record("O2", "32.0000", "1", {{"1.000", "71"}})}),
         "line 3"},
        {"a count above the terms written (a blank slot)",
         lf({h2o, gas_record("H2S", "34.0000", "2", {{"1.000", "6"}})}), "line 2"},
        {"a letter in the weight", lf({h2o, gas_record("CO2", "44.0x00", "0")}), ""},
        {"a letter in a slot column", lf({h2o, gas_record("CO2", "44.0000", "1", {{"1.000", "x"}})}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        RunResult r = run_over(dir, kKestoban, c.file, "7\nRefused\n\nY\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("GAS.STO"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.ends_with(kGasOnlyQuestion)) << r.out;
        EXPECT_EQ(dir.get("HALOUT.DAT"), gas_title("Refused"));
    }
}

}  // namespace
}  // namespace halmor::test
