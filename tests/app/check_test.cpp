// halmor --check: every problem of the data files by file and line, then a
// one-line verdict; nothing written. The files are built record by record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/check.hpp"
#include "io/console.hpp"
#include "support/databases.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {
namespace {

// A database of n component lines from H+ on, after two header lines: the
// usual species in the slots the dialogue treats specially.
std::string database(int n) {
    static const char* const names[] = {"H+", "H2O", "Cl-", "SO4--", "HCO3-", "HS-", "SiO2(aq)", "Na+"};
    std::string s = "a header\nanother\n";
    for (int i = 1; i <= n; ++i) {
        const std::string name = i <= 8 ? names[i - 1] : i == 31 ? "O2(aq)" : "Ion" + std::to_string(i);
        // Charges go in a two-column field, so positive ones carry a leading blank; each named ion
        // gets the charge its signs state (H+ and Na+ 1, Cl-, HCO3- and HS- -1, SO4-- -2), so the
        // default database draws no charge message, and slots 19, 20, 24 and 25 get 1, 2, 3 and 3.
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

// What check_data_files returned and all it wrote to the console.
struct Checked {
    int status;
    std::string out;
};

Checked check(const std::string& kestoban, const std::string& gas_sto) {
    Scratch dir;
    dir.put("KESTOBAN.QVN", kestoban);
    dir.put("GAS.STO", gas_sto);
    // No scripted answers: the check is given an empty console input.
    io::ScriptConsole console("");
    const int status = check_data_files(dir.fd(), console);
    // Nothing but the two data files.
    int files = 0;
    // Exactly two entries afterwards: the check left no file of its own in the folder.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2);
    return {status, console.out};
}

// Terms are {coefficient, slot} pairs naming slots of database(): H2O is slot 2, CO2 is slots 5 +
// 1 - 2, whose charges -1 + 1 - 0 sum to 0, and Ar has none, so no gas draws a message.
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
    // The Ion9 line up to its newline becomes 22 characters with its charge "1" in column 22, so
    // the line stops short of the formula weight.
    db.replace(db.find("Ion9"), db.find('\n', db.find("Ion9")) - db.find("Ion9"), "Ion9                 1");
    // Quartz is padded to the eight characters of SiO2(aq), so no column after the name moves.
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
              "GAS.STO line 3: term 2 names slot 71 (columns 47-48), outside 1 to 70\n"
              "GAS.STO line 4: a term is missing: 2 terms are declared (columns 30-31) and 1 found\n"
              "GAS.STO line 5: the term count (columns 30-31) holds \" 8\", but a gas has at most 7 terms: are the "
              "fields shifted? The molecular weight (columns 22-29) holds \" 30.0690\"\n"
              "GAS.STO line 6: warning: term 1 names slot 45, beyond the component species of KESTOBAN.QVN\n"
              "GAS.STO line 8: warning: the terms of HS do not balance in charge: they sum to -1.000\n"
              "GAS.STO: 8 gases.\n"
              "KESTOBAN.QVN and GAS.STO: 6 errors, 3 warnings: not usable.\n");
}

TEST(Check, NoHPlusLineAndTooManyGases) {
    // No H+ line, so no summary line for KESTOBAN.QVN; of the 32 gases G01 to G32 only 30 are
    // counted, the two beyond the 30th make one error, and G01 in gas slot 1 makes a warning.
    const Checked c = check("no species here\n", numbered_gases(32));
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out,
              "KESTOBAN.QVN: no line begins with \"H+\" and six blanks, so no run can read its component species\n"
              "GAS.STO line 1: warning: the first gas is \"G01\", but gas slot 1 is taken as H2O gas whatever its "
              "name\n"
              "GAS.STO line 31: 2 gases follow the 30th, from G31 on: the gas table holds 30, so a run refuses the "
              "file; end the list before it with a blank line, or remove gases\n"
              "GAS.STO: 30 gases.\n"
              "KESTOBAN.QVN and GAS.STO: 2 errors, 1 warning: not usable.\n");
}

// A shipped data file.
std::string shipped(const std::string& file) { return read_file(std::filesystem::path(HALMOR_EXAMPLES_DIR) / file); }

// A shipped data file with the text `from` replaced by `to` (it stands there once).
std::string edited(const std::string& file, std::string_view from, std::string_view to) {
    // Fails the test when from is missing or stands more than once, so each case edits the one
    // spot it names; a missing from leaves the text unchanged.
    std::string text = shipped(file);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Hand edits of the shipped data files that would corrupt a run's results
// without a word, each told in the columns a user edits; and edits that are
// harmless, which draw nothing. The shipped files themselves check clean.
TEST(Check, EditsOfTheShippedFiles) {
    const std::string k = "KESTOBAN.QVN";
    const std::string g = "GAS.STO";
    const std::string kestoban = shipped(k);
    const std::string gas_sto = shipped(g);
    // Each case: what was edited, the two file texts, and the messages expected besides the
    // shipped files' summary lines and the verdict.
    const struct {
        const char* edit;
        std::string kestoban;
        std::string gas_sto;
        std::vector<std::string> messages;  // between the two files' own lines and the verdict
    } cases[] = {
        {"none", kestoban, gas_sto, {}},
        {"the charge of SO4-- one column left",
         edited(k, "SO4--               -2    ", "SO4--              -2     "),
         gas_sto,
         {"KESTOBAN.QVN line 10: the charge of SO4-- reads as +2 (columns 21-22 hold \"2 \"); the name says -2; "
          "column 20 holds \"-\", among the name's columns: has the charge moved one column left?"}},
        {"the charge of Na+ left out",
         edited(k, "Na+                  1    ", "Na+                       "),
         gas_sto,
         {"KESTOBAN.QVN line 14: the charge of Na+ reads as 0 (columns 21-22 are blank); the name says +1"}},
        {"Fe+++ with charge 2",
         edited(k, "Fe+++                3    ", "Fe+++                2    "),
         gas_sto,
         {"KESTOBAN.QVN line 40: the charge of Fe+++ reads as +2 (columns 21-22 hold \" 2\"); the name says +3"}},
        {"Ga(OH)4- with charge +1",
         edited(k, "Ga(OH)4-            -1    ", "Ga(OH)4-             1    "),
         gas_sto,
         {"KESTOBAN.QVN line 64: the charge of Ga(OH)4- reads as +1 (columns 21-22 hold \" 1\"); the name says -1"}},
        // A name without signs at its end states no charge; a forced slot has its own warning.
        {"SiO2(aq) with charge -1", edited(k, "SiO2(aq)             0 ", "SiO2(aq)            -1 "), gas_sto, {}},
        {"Au+ with charge 2",
         edited(k, "Au+                  1    ", "Au+                  2    "),
         gas_sto,
         {"KESTOBAN.QVN line 25: warning: slot 19 is taken as Au+, but keeps this line's charge, 2, which the "
          "charge balance counts"}},
        {"tabs before the charge of Cl-",
         edited(k, "Cl-                 -1", "Cl-\t\t             -1"),
         gas_sto,
         {"KESTOBAN.QVN line 9: a tab in column 4: a run reads a tab as one column, so what an editor shows as the "
          "name (columns 1-20), the charge (columns 21-22) and the formula weight (columns 40-47) is read from other "
          "columns; use blanks",
          "KESTOBAN.QVN line 9: the charge of Cl- reads as 0 (columns 21-22 are blank); the name says -1"}},
        {"a tab after the formula weight", edited(k, "35.45300  chloride", "35.45300\tchloride"), gas_sto, {}},
        {"tabs after the key H+",
         edited(k, "H+                   1", "H+\t\t\t1"),
         gas_sto,
         {"KESTOBAN.QVN: no line begins with \"H+\" and six blanks, so no run can read its component species (line 7 "
          "begins with \"H+\" and a tab: the key needs blanks)"}},
        {"two species after the 70th",
         kestoban + "Th++++               4   11.00      71 232.0381  thorium\n"
                    "Cr+++                3    9.00      72 51.99610  chromic chromium\n",
         gas_sto,
         {"KESTOBAN.QVN line 77: warning: 2 component lines follow the 70th, from Th++++ on; a run reads 70 at "
          "most, so they are never read"}},
        {"other data after the 70th", kestoban + "END OF COMPONENT SPECIES\n", gas_sto, {}},
        {"tabs in the N2 line",
         kestoban,
         edited(g, "N2                    28.0134 1", "N2\t\t\t28.0134 1"),
         {"GAS.STO line 6: a tab in column 3: a run reads a tab as one column, so what an editor shows as the name "
          "(columns 1-20), the molecular weight (columns 22-29) and the term count (columns 30-31) is read from "
          "other columns; use blanks"}},
        {"the last term of CO2 left out",
         kestoban,
         edited(g, "1.000 1-1.000 2", "1.000 1"),
         {"GAS.STO line 2: a term is missing: 3 terms are declared (columns 30-31) and 2 found"}},
        {"two digits too many in the weight of N2",
         kestoban,
         edited(g, "28.0134 1", "28.013419 1"),
         {"GAS.STO line 6: the term count (columns 30-31) holds \"19\", but a gas has at most 7 terms: are the "
          "fields shifted? The molecular weight (columns 22-29) holds \" 28.0134\""}},
        {"the Ar line one column right",
         kestoban,
         edited(g, "Ar                    39.9480 0", "Ar                     39.9480 0"),
         {"GAS.STO line 9: warning: column 32 holds \"0\", though a run reads nothing there: is the line shifted? The "
          "molecular weight (columns 22-29) reads as 39.948 and the term count (columns 30-31) as 0"}},
    };
    // Every case runs in a fresh scratch folder through check().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const Checked checked = check(c.kestoban, c.gas_sto);
        std::vector<std::string> messages;
        for (const std::string& line : lines_of(checked.out))
            if (line != "KESTOBAN.QVN: the component species start at line 7; 70 lines follow from there." &&
                line != "GAS.STO: 10 gases." && !line.starts_with("KESTOBAN.QVN and GAS.STO: "))
                messages.push_back(line);
        EXPECT_EQ(messages, c.messages);
        int errors = 0;
        int warnings = 0;
        // A message is a warning when it holds ": warning: ", otherwise an error; the conditional
        // picks which counter the ++ applies to.
        for (const std::string& m : c.messages) ++(m.find(": warning: ") == std::string::npos ? errors : warnings);
        // The verdict is rebuilt from the expected messages with singular and plural forms: the
        // Cl- tab case has two errors, giving "2 errors, 0 warnings: not usable." and status 2;
        // the Au+ case gives "0 errors, 1 warning: usable." and status 0.
        const std::string verdict = "KESTOBAN.QVN and GAS.STO: " + std::to_string(errors) +
                                    (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
                                    (warnings == 1 ? " warning: " : " warnings: ") +
                                    (errors == 0 ? "usable.\n" : "not usable.\n");
        EXPECT_TRUE(checked.out.ends_with(verdict)) << checked.out;
        EXPECT_EQ(checked.status, errors == 0 ? 0 : 2);
    }
}

TEST(Check, MissingFilesAreErrors) {
    Scratch dir;
    io::ScriptConsole console("");
    // With neither file present, each file that cannot be opened is one error with the system's
    // reason, and the verdict still follows.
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
    // A warning alone leaves the status at 0.
    EXPECT_EQ(c.status, 0);
    // Only that this warning appears somewhere is checked; the rest of the output is not pinned.
    EXPECT_NE(c.out.find("KESTOBAN.QVN line 21: warning: slot 19 is taken as Au+, but keeps this line's charge, -1, "
                         "which the charge balance counts\n"),
              std::string::npos)
        << c.out;
}

}  // namespace
}  // namespace halmor::test
