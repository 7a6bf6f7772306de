// halmor --check: every problem of the data files by file and line, then a
// one-line verdict; nothing written. The files are built record by record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/check.hpp"
#include "io/console.hpp"
#include "support/databases.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

// A database of n component lines from H+ on, after two header lines: the
// usual species in the slots the dialogue treats specially.
std::string database(int n) {
    static const char* const names[] = {"H+", "H2O", "Cl-", "SO4--", "HCO3-", "HS-", "SiO2(aq)", "Na+"};
    std::string s = "a header\nanother\n";
    for (int i = 1; i <= n; ++i) {
        const std::string name = i <= 8 ? names[i - 1] : i == 31 ? "O2(aq)" : "Ion" + std::to_string(i);
        const char* charge = i == 1 || i == 8 || i == 19 ? " 1"
                             : i == 3 || i == 5 || i == 6 ? "-1"
                             : i == 4                     ? "-2"
                             : i == 20                    ? " 2"
                             : i == 24 || i == 25         ? " 3"
                                                          : " 0";
        s += species_line(name, charge, "10.00000") + "\n";
    }
    return s;
}

struct Checked {
    int status;
    std::string out;
};

Checked check(const std::string& kestoban, const std::string& gas_sto) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", kestoban);
    dir.put("GAS.STO", gas_sto);
    io::ScriptConsole console("");
    const int status = check_data_files(dir.fd(), console);
    // Nothing but the two data files.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2);
    return {status, console.out};
}

const std::string kGoodGases = lf({gas_record("H2O", "18.0153", "1", {{"1.000", "2"}}),
                                   gas_record("CO2", "44.0095", "3", {{"1.000", "5"}, {"1.000", "1"}, {"-1.000", "2"}}),
                                   gas_record("Ar", "39.9480", "0")});

TEST(Check, UsableFilesSayHowFarTheyGo) {
    const Checked c = check(database(40), kGoodGases);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out,
              "KESTOBAN.QVN: the component species start at line 3; 40 lines follow from there, so a run may ask for "
              "at most 40.\n"
              "GAS.STO: 3 gases.\n"
              "KESTOBAN.QVN and GAS.STO: 0 errors, 0 warnings: usable.\n");
}

TEST(Check, EveryProblemByFileAndLine) {
    std::string db = database(40);
    // Slot 4 (line 6): a letter in the charge; slot 9 (line 11) cut short; slot 7 holds no silica.
    db.replace(db.find("SO4--") + 20, 2, "x2");
    db.replace(db.find("Ion9"), db.find('\n', db.find("Ion9")) - db.find("Ion9"), "Ion9                 1");
    db.replace(db.find("SiO2(aq)"), 8, "Quartz  ");
    const std::string gases = lf({
        gas_record("H2O", "18.0153", "1", {{"1.000", "2"}}),
        gas_record("CO2", "44.0x95", "0"),                                            // line 2
        gas_record("HCl", "36.4610", "2", {{"1.000", "3"}, {"1.000", "71"}}),         // line 3
        gas_record("H2S", "34.0809", "2", {{"1.000", "6"}}),                          // line 4: the 2nd slot blank
        gas_record("C2H6", "30.0690", "8", {{"1.000", "5"}}),                         // line 5
        gas_record("N2", "28.0134", "1", {{"1.000", "45"}}),                          // line 6
        gas_record("NH3", "17.0305", "2", {{"1.000", "8"}, {"-1.000", "1"}}),         // line 7 balances
        gas_record("HS", "33.0000", "1", {{"1.000", "6"}}),                           // line 8 does not
    });
    const Checked c = check(db, gases);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out,
              "KESTOBAN.QVN line 6: malformed number \"x2\" in columns 21-22\n"
              "KESTOBAN.QVN line 11: the line ends in column 22, before the formula weight (columns 40-47), which "
              "reads as 0\n"
              "KESTOBAN.QVN: the component species start at line 3; 40 lines follow from there, so a run may ask for "
              "at most 40.\n"
              "KESTOBAN.QVN line 9: warning: slot 7 holds \"Quartz\", but the dialogue treats it as the silica "
              "component\n"
              "GAS.STO line 2: malformed number \" 44.0x95\" in columns 22-29\n"
              "GAS.STO line 3: term 2 names slot 71, outside 1 to 70\n"
              "GAS.STO line 4: term 2 names slot 0, outside 1 to 70\n"
              "GAS.STO line 5: 8 terms: a gas has at most 7\n"
              "GAS.STO line 6: warning: term 1 names slot 45, beyond the component species of KESTOBAN.QVN\n"
              "GAS.STO line 8: warning: the terms of HS do not balance in charge: they sum to -1.000\n"
              "GAS.STO: 8 gases.\n"
              "KESTOBAN.QVN and GAS.STO: 6 errors, 3 warnings: not usable.\n");
}

TEST(Check, NoHPlusLineAndTooManyGases) {
    const Checked c = check("no species here\n", numbered_gases(31));
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out,
              "KESTOBAN.QVN: no line begins with \"H+\" and six blanks, so no run can read its component species\n"
              "GAS.STO line 1: warning: the first gas is \"G01\", but gas slot 1 is taken as H2O gas whatever its "
              "name\n"
              "GAS.STO line 31: a gas beyond the 30 the gas table holds\n"
              "GAS.STO: 30 gases.\n"
              "KESTOBAN.QVN and GAS.STO: 2 errors, 1 warning: not usable.\n");
}

TEST(Check, MissingFilesAreErrors) {
    Scratch dir;
    io::ScriptConsole console("");
    EXPECT_EQ(check_data_files(dir.fd(), console), 2);
    EXPECT_EQ(console.out,
              "cannot open KESTOBAN.QVN: No such file or directory\n"
              "cannot open GAS.STO: No such file or directory\n"
              "KESTOBAN.QVN and GAS.STO: 2 errors, 0 warnings: not usable.\n");
}

// The forced element ions keep the charge of their database lines.
TEST(Check, ForcedSlotsKeepTheirDatabaseCharge) {
    std::string db = database(25);
    const std::size_t at = db.find("Ion19");
    db.replace(at, db.find('\n', at) - at, species_line("AuCl2-", "-1", "267.8746"));
    const Checked c = check(db, kGoodGases);
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(c.out.find("KESTOBAN.QVN line 21: warning: slot 19 is taken as Au+, but keeps this line's charge, -1, "
                         "which the charge balance counts\n"),
              std::string::npos)
        << c.out;
}

}  // namespace
}  // namespace halmor::test
