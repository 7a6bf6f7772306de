// The analysis entry dialogue, driven through whole runs with answer scripts
// and small databases. Each case names the stretch of console it must show
// (as the console shows it: every written line without its first column) and,
// where the answers change the numbers, lines the report must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aqueous/aqueous_support.hpp"
#include "support/console_text.hpp"
#include "support/databases.hpp"
#include "support/file_text.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

using namespace aq;
using Lines = std::vector<std::string>;

// Takes a by value and appends b to the copy, so b's lines come after a's and neither argument is
// changed.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// True when the lines stand one after the other, as whole lines, in text.
bool has_lines(std::string_view text, const Lines& l) {
    // The leading "\n" lets a match start at the very first line of text, while still anchoring
    // the first expected line to a line start. Carriage returns are removed so CR LF output
    // compares like LF output.
    std::string t = "\n" + std::string(text);
    std::size_t cr;
    while ((cr = t.find('\r')) != std::string::npos) t.erase(cr, 1);
    return t.find("\n" + lf(l)) != std::string::npos;
}

// --- The console lines of the dialogue -------------------------------------

const Lines kUnit{"", "", "", "    Is the analysis in ppm(1), ppt(2), perct(3), moles(4), mg/l(5)"};
const Lines kInputAnalysis{"", "    Input analysis as prompted", ""};
const Lines kOtherSpecies{"", "    Input other significant species (blank to end)"};
const Lines kEnterName{"", "    Enter name"};
const std::string kAmount = "       Amount ?";
const Lines kCorrect{"", "    Do you want to correct anything ?", ""};
const Lines kIndices{"", "    Enter indices of species to be corrected, slash to end"};
const Lines kPh{"", "", "", "    Input pH and temperature in deg. C."};
const std::string kCarbonates = "    Carbonates as: CO3(1), HCO3(2), H2CO3(3), CO2(4), C(5) ?";
const std::string kSulfides = "    Sulfides as: HS(1), H2S(2), S(3) ?";
const std::string kSilica = "    Silica as: SiO2(1),Si(2) ?";
// The trailing blanks on these lines are part of the expected text and must match the console
// exactly.
const Lines kSilicaNote{"Depending on the version of KESTOBAN, component species 7",
                        "  is expressed either as SiO2 or H4SiO4. Most fluid      ",
                        "  analyses express dissolved silica as either SiO2 or Si.", "",
                        "  Enter the amount of SiO2 or Si.                        "};
const Lines kMgl{"", "    Analysis is in mg/l. You may input the fluid density (1)",
                 "      or compute from Cl- if NaCl is the dominant solute (2)"};
const Lines kDensity{"", "    Input density of solution in g/cm3"};
const Lines kDensityOne{"", "    Density of 1 assumed, therefore mg/l = ppm", ""};
// Shown after a listing when amounts were given for both sulfide and O2(aq).
const Lines kWarning{"", "    WARNING!!! You have entered amounts for sulfide and for aqueous oxygen.",
                     "    This will result in run failure.  Be sure to correct this problem."};

// Four blanks and then the name padded or cut to 8 columns. For example, "Cl-" becomes "    Cl-
// ".
std::string prompt(std::string_view name) {
    return "    " + a8(name);
}

// The old value is printed as an E12.5 field, followed by the new-value prompt and a blank line.
Lines correction(std::string_view name, double old) {
    return {"", "", "    " + a8(name) + " Old value:" + e_field(old, 12, 5), "Enter new valuE:", ""};
}

// One entry of the listing: (I2,1X,A8,': ',E12.5).
std::string entry(int slot, std::string_view name, double amt) {
    // The slot is right-aligned in two columns: 3 becomes " 3" and 40 stays "40". Slots never
    // exceed 70, so two columns suffice.
    std::string i2 = std::to_string(slot);
    if (i2.size() < 2) i2 = " " + i2;
    return i2 + " " + a8(name) + ": " + e_field(amt, 12, 5);
}
// The left entry, then five blanks and the right entry only when one is given. A listing with an
// odd count ends on a row built from the left entry alone.
std::string lrow(const std::string& left, const std::string& right = "") {
    return "    " + left + (right.empty() ? "" : "     " + right);
}

// Single-precision constants widened to double. The expected report rows use these as the weights
// that convert the chosen carbonate, sulfide or silica form and the forced Au+.
const double kCO3 = static_cast<double>(60.01f), kHCO3 = static_cast<double>(61.02f);
const double kS = static_cast<double>(32.066f), kSi = static_cast<double>(28.0855f);
const double kAu = static_cast<double>(196.97f);

// One whole run: database text, answer script, and what must and must not appear on the console
// and in HALOUT.DAT.
struct Case {
    std::string what;
    std::string db;  // the database
    std::string answers;
    // Checked with has_lines, so these lines must appear contiguously.
    Lines console;                         // must stand in the console output, in one piece
    Lines report = {};                     // must stand in HALOUT.DAT, in one piece
    // Each string is looked up anywhere in the console output with a plain find.
    std::vector<std::string> absent = {};  // text the console must not show
    std::vector<std::string> report_absent = {};
};

// Answers the highest index, gives "Title" and an empty second title line, and answers N to "Do
// you want gas calculations only ?".
Lines head(int nspec) {
    return {std::to_string(nspec), "Title", "", "N"};
}
// Answers pH 7 at 25 degrees and N to the gas-analysis question, then gives the final 0 that the
// closing dialogue reads.
Lines tail() {
    return {"7 25", "N", "0"};
}

// A ppm report row for a single solute of amount a (ppm) with weight g.
std::string single_row(std::string_view name, double a, double g, double solute_sum) {
    // Water is 1e6 minus the sum of every solute amount, so solute_sum must include all nonzero
    // amounts. For example, HCO3- 30 with Cl- 10 gives a sum of 40 and kw = 0.99996. The moles are
    // a*1000/(g*1e6): 30 ppm at 61.02 gives about 4.9164e-4.
    const double kw = (1.0 * 1000000.0 - solute_sum) / 1000000.0;
    const double x = (a * 1000.0) / (g * 1000000.0);
    return row(name, a, x, x / kw);
}

std::vector<Case> dialogue_cases() {
    std::vector<Case> v;

    // 71 and -3 are both refused, so the highest-index prompt appears three times before 4 is
    // accepted and the title is asked.
    v.push_back({"index 71 and -3 bring the prompt back", kestoban(4),
                 lf(Lines{"71", "-3", "4", "Title", "", "N", "1", "1200", "50", "", "N"} + tail()),
                 Lines{kBannerLine, "", ""} + kHighestIndexLines + kHighestIndexLines + kHighestIndexLines +
                     Lines{"", "", "", "    Input title, two lines maximum"}});

    // With index 0 no amount is asked and the catalogue names nothing. The empty name line ends
    // the additional species at once, and the report's water row carries the name NONE at 1e6 ppm.
    v.push_back(
        {"index 0: no amount prompts, additional species from slot 1",
         kestoban(0) + species_line("H+", " 1", "1.0") + "\n",
         lf(head(0) + Lines{"1", "", "N"} + tail()),
         Lines{kUnit.back()} + kInputAnalysis + kOtherSpecies + kEnterName + Lines{"", ""} + kCorrect + kPh,
         {"      NONE       0.10000E+07    0.10000E+01    0.10000E+01", "",
          "    Total weight in kilograms:      1.00000        1.00000"}});

    // Units 0 and 6 are refused, so the unit question shows three times before the amounts are
    // prompted.
    v.push_back({"unit 0 and 6 ask again", kestoban(4),
                 lf(head(4) + Lines{"0", "6", "1", "1200", "50", "", "N"} + tail()),
                 Lines{"    Do you want gas calculations only ?", ""} + kUnit + kUnit + kUnit +
                     kInputAnalysis + Lines{prompt("Cl-"), prompt("SO4--")} + kOtherSpecies});

    // Cl- is 10 and HCO3- is 30. Forms 7 and 0 are refused and form 2 is HCO3, so the row uses
    // kHCO3 with a solute sum of 40.
    v.push_back({"carbonate answers 7 and 0 ask again",
                 kestoban(5),
                 lf(head(5) + Lines{"1", "10", "0", "30", "7", "0", "2", "", "N"} + tail()),
                 Lines{prompt("HCO3-"), kCarbonates, kCarbonates, kCarbonates} + kOtherSpecies,
                 {single_row("HCO3-", 30.0, kHCO3, 40.0)}});

    // Form 1 converts with the CO3 weight while the row keeps the name HCO3-. Cl- and SO4-- are 0,
    // so the sum is 30.
    v.push_back({"carbonate as CO3",
                 kestoban(5),
                 lf(head(5) + Lines{"1", "0", "0", "30", "1", "", "N"} + tail()),
                 Lines{prompt("HCO3-"), kCarbonates} + kOtherSpecies,
                 {single_row("HCO3-", 30.0, kCO3, 30.0)}});

    // Form 3 is S, so HS- converts with kS. Forms 4 and 0 were refused first.
    v.push_back({"sulfide answers 4 and 0 ask again",
                 kestoban(6),
                 lf(head(6) + Lines{"1", "0", "0", "0", "3.4", "4", "0", "3", "", "N"} + tail()),
                 Lines{prompt("HS-"), kSulfides, kSulfides, kSulfides} + kOtherSpecies,
                 {single_row("HS-", 3.4, kS, 3.4)}});

    // The silica note is written once. Only the short question repeats after 3 and 0, and form 2
    // converts with kSi.
    v.push_back({"silica answers 3 and 0 repeat the question, not the note",
                 kestoban(7),
                 lf(head(7) + Lines{"1", "0", "0", "0", "0", "400", "3", "0", "2", "", "N"} + tail()),
                 Lines{prompt("SiO2(aq)")} + kSilicaNote + Lines{kSilica, kSilica, kSilica} + kOtherSpecies,
                 {single_row("SiO2(aq)", 400.0, kSi, 400.0)}});

    // The prompts follow each other with nothing between them, which shows that a zero carbonate,
    // sulfide or silica amount asks no form question.
    v.push_back({"zero amounts ask no form question", kestoban(7),
                 lf(head(7) + Lines{"1", "5", "6", "0", "0", "0", "", "N"} + tail()),
                 Lines{prompt("Cl-"), prompt("SO4--"), prompt("HCO3-"), prompt("HS-"), prompt("SiO2(aq)")} +
                     kOtherSpecies});

    // Two entries, slots 3 and 4, share one row.
    v.push_back({"even count: one full row", kestoban(4),
                 lf(head(4) + Lines{"1", "1200", "50", "", "N"} + tail()),
                 Lines{"    Enter name", "", "", lrow(entry(3, "Cl-", 1200.0), entry(4, "SO4--", 50.0))} +
                     kCorrect + kPh});

    // The entries fill the left column first. With three entries, slots 3 and 4 go down the left
    // and slot 5, the additional Li+, sits on the right of the first row.
    v.push_back({"odd count: the last row holds its left entry only",
                 kestoban(4),
                 lf(head(4) + Lines{"1", "1200", "50", "Li+", "5", "", "N"} + tail()),
                 Lines{kAmount} + kEnterName +
                     Lines{"", "", lrow(entry(3, "Cl-", 1200.0), entry(5, "Li+", 5.0)),
                           lrow(entry(4, "SO4--", 50.0))} +
                     kCorrect,
                 {"", "     Additional species:", "      Li+        0.50000E+01"}});

    {
        // 4 2 9 /: slot 4 is corrected, 2 ends the pass, 9 is never reached.
        // 5 6 /: both corrected; no form question is asked for them, so slot
        // 6 keeps the database weight.
        auto listing = [](double a4, double a5, double a6) {
            // Six entries in three rows: slots 3 to 5 on the left, 6 to 8 on the right.
            return Lines{"", "", lrow(entry(3, "Cl-", 1200.0), entry(6, "HS-", a6)),
                         lrow(entry(4, "SO4--", a4), entry(7, "SiO2(aq)", 0.0)),
                         lrow(entry(5, "HCO3-", a5), entry(8, "Na+", 700.0))};
        };
        // The sum of the final amounts after both correction passes: 1200, 60, 31, 2.5, 0 and 700.
        double sum = 0.0;
        for (double a : {1200.0, 60.0, 31.0, 2.5, 0.0, 700.0}) sum += a;
        v.push_back({"a correction pass ends at an index below ist",
                     kestoban(8),
                     lf(head(8) +
                             Lines{"1", "1200", "50", "30", "2", "0", "0", "700", "", "Y", "4 2 9 /", "60",
                                   "Y", "5 6 /", "31", "2.5", "N"} +
                             tail()),
                     Lines{"    Enter name"} + listing(50.0, 30.0, 0.0) + kCorrect + kIndices +
                         correction("SO4--", 50.0) + listing(60.0, 30.0, 0.0) + kCorrect + kIndices +
                         correction("HCO3-", 30.0) + correction("HS-", 0.0) + listing(60.0, 31.0, 2.5) +
                         kCorrect + kPh,
                     {single_row("SO4--", 60.0, 96.0636, sum), single_row("HCO3-", 31.0, kHCO3, sum),
                      single_row("HS-", 2.5, 33.07394, sum)},
                     {"NONE     Old value", "Sulfides as"}});
    }

    // Slot 40 lies beyond the listed slots and is still offered as NONE with old value 0. 71 then
    // ends the pass, so Cl- is never offered, and the value typed for slot 40 appears nowhere in
    // the report.
    v.push_back({"an index above 70 ends the pass; a slot above nlast can be corrected",
                 kestoban(4),
                 lf(head(4) + Lines{"1", "1200", "50", "", "Y", "40 71 3 /", "9.5", "N"} + tail()),
                 kIndices + correction("NONE", 0.0) +
                     Lines{"", "", lrow(entry(3, "Cl-", 1200.0), entry(4, "SO4--", 50.0))} + kCorrect + kPh,
                 {},
                 {"Cl-      Old value"},
                 {"0.95000E+01", "Additional species"}});

    // HS- is 3.4 in form 1, and slot 31 (O2(aq)) is corrected to 0.2. The second listing still
    // shows only slots 3 to 6, yet the warning follows it.
    v.push_back(
        {"sulfide with aqueous oxygen warns, also with slot 31 above the listing", kestoban(6),
         lf(head(6) + Lines{"1", "0", "0", "0", "3.4", "1", "", "Y", "31 /", "0.2", "N"} + tail()),
         Lines{"    Enter name", "", "", lrow(entry(3, "Cl-", 0.0), entry(5, "HCO3-", 0.0)),
               lrow(entry(4, "SO4--", 0.0), entry(6, "HS-", 3.4))} +
             kCorrect + kIndices + correction("NONE", 0.0) +
             Lines{"", "", lrow(entry(3, "Cl-", 0.0), entry(5, "HCO3-", 0.0)),
                   lrow(entry(4, "SO4--", 0.0), entry(6, "HS-", 3.4))} +
             kWarning + kCorrect + kPh});

    {
        // The list starts at a bare "H+" line, and two names run past 8 characters.
        std::string db = "H+\n" + species_line("H2O", " 0", "18.01528") + "\n" +
                         species_line("Chloride-ion", "-1", "35.4527") + "\n" +
                         species_line("Chloride-ion-two", "-1", "35.4527") + "\n";
        double sum = 0.0;
        for (double a : {100.0, 200.0}) sum += a;
        // Names are cut to 8 in the prompts, the listing and the report. 300 ppm of solute gives
        // kw 0.9997 and 1/0.9997 = 1.00030. Only the two chloride rows enter the charge balance;
        // the additional species adds nothing to it.
        v.push_back(
            {"names longer than 8 characters are cut",
             db,
             lf(head(4) + Lines{"1", "100", "200", "Additional-long-name-xyz", "7", "", "N"} + tail()),
             Lines{prompt("Chloride"), prompt("Chloride")} + kOtherSpecies + kEnterName + Lines{kAmount} +
                 kEnterName +
                 Lines{"", "", lrow(entry(3, "Chloride", 100.0), entry(5, "Addition", 7.0)),
                       lrow(entry(4, "Chloride", 200.0))} +
                 kCorrect,
             {single_row("Chloride", 100.0, 35.4527, sum), single_row("Chloride", 200.0, 35.4527, sum), "",
              "    Total weight in kilograms:      1.00000        1.00030",
              "    Charge balance:                 " +
                  e_field(-1.0 * ((100.0 * 1000.0) / (35.4527 * 1000000.0)) +
                              -1.0 * ((200.0 * 1000.0) / (35.4527 * 1000000.0)),
                          10, 4),
              "", "", "     Additional species:", "      Addition   0.70000E+01"}});
    }

    {
        // Amounts for slots 3 to 20, with 0.5 only at slot 19, which holds the forced Au+.
        Lines amounts;
        for (int i = 3; i <= 20; ++i) amounts.push_back(i == 19 ? "0.5" : "0");
        // The Au+ row converts with kAu, and the charge balance is its moles times the charge 1
        // read for slot 19.
        v.push_back(
            {"index 20 prompts the forced Au+ and Hg++",
             kestoban(20),
             lf(head(20) + Lines{"1"} + amounts + Lines{"", "N"} + tail()),
             Lines{prompt("Ion17"), prompt("Ion18"), prompt("Au+"), prompt("Hg++")} + kOtherSpecies,
             {"      H2O        " + e_field(((1.0 * 1000000.0 - 0.5) / 1000000.0) * 1000000.0, 11, 5) +
                  "    " + e_field((1.0 * 1000000.0 - 0.5) / 1000000.0, 11, 5) + "    0.10000E+01",
              single_row("Au+", 0.5, kAu, 0.5), "",
              "    Total weight in kilograms:      1.00000        1.00000",
              "    Charge balance:                 " + e_field((0.5 * 1000.0) / (kAu * 1000000.0), 10, 4)}});
    }

    {
        Lines amounts;
        // 68 amounts for slots 3 to 70, with 1 only at slot 70.
        for (int i = 3; i <= 70; ++i) amounts.push_back(i == 70 ? "1" : "0");
        Lines listing{"", ""};
        // Row j pairs slot 2+j on the left with slot 36+j on the right, so 34 rows cover slots 3
        // to 70.
        for (int j = 1; j <= 34; ++j)
            listing.push_back(lrow(entry(2 + j, name_at(2 + j, 70), 0.0),
                                   entry(36 + j, name_at(36 + j, 70), j == 34 ? 1.0 : 0.0)));
        // With all 70 slots taken, no name is asked and the report has no additional species.
        v.push_back({"index 70: no name is asked, 68 entries in 34 rows",
                     kestoban(70),
                     lf(head(70) + Lines{"1"} + amounts + Lines{"N"} + tail()),
                     Lines{prompt("Ion69"), prompt("Ion70")} + kOtherSpecies + listing + kCorrect,
                     {},
                     {"Enter name"},
                     {"Additional species"}});
    }

    // mg/l: the density dialogue.
    const Lines ppm_head{"     Species         ppm           Moles         Molality"};
    // A density of 0 is taken as 1 with the note, and the report then uses the ppm header.
    v.push_back({"mg/l, density 0 is taken as 1 with the note", kestoban(4),
                 lf(head(4) + Lines{"5", "1", "0", "1200", "50", "", "N"} + tail()),
                 Lines{kUnit.back()} + kMgl + kDensity + kDensityOne + kInputAnalysis + Lines{prompt("Cl-")},
                 Lines{"     pH =  7.000 at  25.00 deg. C.", ""} + ppm_head});
    // Any option other than 2, here 7, asks for the density as option 1 does.
    v.push_back({"mg/l, option 7 asks the density like option 1", kestoban(4),
                 lf(head(4) + Lines{"5", "7", "1.0", "1200", "50", "", "N"} + tail()),
                 Lines{kUnit.back()} + kMgl + kDensity + kDensityOne + kInputAnalysis + Lines{prompt("Cl-")},
                 ppm_head});
    // A density other than 1 adds the density to the pH line of the report and keeps the mg/l
    // header.
    v.push_back({"mg/l, a typed density of 1.02 has no note",
                 kestoban(4),
                 lf(head(4) + Lines{"5", "1", "1.02", "1200", "50", "", "N"} + tail()),
                 Lines{kUnit.back()} + kMgl + kDensity + kInputAnalysis + Lines{prompt("Cl-")},
                 {"     pH =  7.000 at  25.00 deg. C.      Solution density =  1.020"},
                 {"Density of 1 assumed"}});
    {
        // 1.106e-6 * 1200 + 1 = 1.0013272, printed 1.00133. Water is (1001327.2 - 1250)/1e6, about
        // 1.00008 kg.
        const double dens = 1.106E-6 * 1200.0 + 1.0;
        const double kw = (dens * 1000000.0 - (1200.0 + 50.0)) / 1000000.0;
        const double x3 = (1200.0 * 1000.0) / (35.4527 * 1000000.0);
        const double x4 = (50.0 * 1000.0) / (96.0636 * 1000000.0);
        v.push_back(
            {"mg/l, option 2 computes the density from Cl-",
             kestoban(4),
             lf(head(4) + Lines{"5", "2", "1200", "50", "", "N"} + tail()),
             Lines{kUnit.back()} + kMgl + kInputAnalysis +
                 Lines{prompt("Cl-"), "    The density is 1.00133 kg/l", "", "", prompt("SO4--")},
             {"     pH =  7.000 at  25.00 deg. C.      Solution density =  1.001", "",
              "     Species            mg/l           Moles         Molality", kRule,
              "", "     Water expressed in kilograms except in first column", "",
              row("H2O", kw * 1000000.0, kw, 1.0), row("Cl-", 1200.0, x3, x3 / kw),
              row("SO4--", 50.0, x4, x4 / kw), "",
              "    Total weight in kilograms:   " + f_field(dens, 10, 5) + "     " +
                  f_field(dens / kw, 10, 5)},
             {"Input density of solution"}});
    }
    // Cl- of 0 gives a density of exactly 1, so the report takes the ppm header.
    v.push_back({"mg/l, option 2 with Cl- of 0 gives exactly 1", kestoban(4),
                 lf(head(4) + Lines{"5", "2", "0", "50", "", "N"} + tail()),
                 Lines{prompt("Cl-"), "    The density is 1.00000 kg/l", "", "", prompt("SO4--")}, ppm_head});
    // Index 2 never reaches Cl-, so no density is computed or shown, and the ppm header shows the
    // density stayed 1.
    v.push_back({"mg/l, option 2 with index 2: Cl- never prompted, no message",
                 kestoban(2),
                 lf(head(2) + Lines{"5", "2", "", "N"} + tail()),
                 Lines{kUnit.back()} + kMgl + kInputAnalysis + kOtherSpecies,
                 ppm_head,
                 {"The density is"}});

    // Moles: H+ first, the water note before slot 2, no additional species,
    // all 70 slots listed, any of them correctable.
    {
        // The typed moles per slot. Slot 40 holds 0.25 only after the correction.
        auto amt = [](int i) {
            return i == 1 ? 3.16E-8 : i == 2 ? 1.5 : i == 3 ? 0.0353 : i == 40 ? 0.25 : 0.0;
        };
        // All 70 slots in 35 rows: slots 1 to 35 on the left and 36 to 70 on the right, named as
        // read up to 8. Slot 40 shows 0 before the correction.
        auto listing_with = [&](bool corrected) {
            Lines l{"", ""};
            for (int j = 1; j <= 35; ++j) {
                int r = 35 + j;
                l.push_back(lrow(entry(j, name_at(j, 8), amt(j)),
                                 entry(r, name_at(r, 8), r == 40 && !corrected ? 0.0 : amt(r))));
            }
            return l;
        };
        // The water note precedes slot 2 and no additional species are asked. The corrected 0.25
        // at slot 40 appears in the report between two NONE rows of 0.
        v.push_back(
            {"moles",
             kestoban(8),
             lf(
                 head(8) +
                 Lines{"4", "3.16E-8", "1.5", "0.0353", "0", "0", "0", "0", "0", "Y", "40 /", "0.25", "N"} +
                 tail()),
             Lines{kUnit.back()} + kInputAnalysis +
                 Lines{prompt("H+"), "", "     Input water in KILOGRAMS  !!", prompt("H2O"), prompt("Cl-"),
                       prompt("SO4--"), prompt("HCO3-"), prompt("HS-"), prompt("SiO2(aq)"), prompt("Na+")} +
                 listing_with(false) + kCorrect + kIndices + correction("NONE", 0.0) + listing_with(true) +
                 kCorrect + kPh,
             {"      NONE       0.00000E+00", "      NONE       0.25000E+00", "      NONE       0.00000E+00"},
             {"Input other significant species", "Enter name"}});
    }
    return v;
}

// Each case runs whole in a fresh Scratch directory and must exit 0 with nothing on stderr.
TEST(EntryDialogue, Cases) {
    for (const Case& c : dialogue_cases()) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        RunResult r = run_over(dir, c.db, kWaterGasSto, c.answers);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (!c.console.empty()) {
            EXPECT_TRUE(has_lines(r.out, c.console)) << "console:\n" << r.out;
        }
        for (const std::string& a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << a;
        const std::string report = dir.get("HALOUT.DAT");
        if (!c.report.empty()) {
            EXPECT_TRUE(has_lines(report, c.report)) << "report:\n" << report;
        }
        for (const std::string& a : c.report_absent) EXPECT_EQ(report.find(a), std::string::npos) << a;
    }
}

// Only an answer beginning with Y or y leads into the gas phase, whose first
// question follows at once; any other answer goes on to the closing message.
TEST(EntryDialogue, GasQuestionAnswers) {
    // The answers stop just before the answer to the gas-analysis question.
    const std::string before = lf(head(4) + Lines{"1", "1200", "50", "", "N", "7 25"});
    const Lines gas_question{"    Is there a gas analysis ?", ""};
    const Lines okay{"", "", "    Okay... I have some results for you", ""};
    const std::string gas_unit = "Is the gas data in mole% (H2O gas excluded) (1) or in moles (2) ?";

    for (const char* yes : {"Y", "yes", "y"}) {
        SCOPED_TRACE(yes);
        Scratch dir;
        // The input ends at the gas phase's first question.
        RunResult r = run_over(dir, kestoban(4), kWaterGasSto, before + yes + "\n");
        // Status 2 because the input ends at the gas phase's first question.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(gas_unit), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Okay..."), std::string::npos);
    }
    // None of these begins with Y or y, including "Xyes", so each one leads to the closing
    // message.
    for (const char* no : {"N", "", " ", "1", "no", "Xyes"}) {
        SCOPED_TRACE(std::string("[") + no + "]");
        Scratch dir;
        RunResult r = run_over(dir, kestoban(4), kWaterGasSto, before + no + "\n0\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has_lines(r.out, gas_question + okay)) << r.out;
        EXPECT_EQ(r.out.find(gas_unit), std::string::npos);
    }
}

// Both title lines are always read, 80 columns each; a longer line is cut.
TEST(EntryDialogue, TitleLines) {
    Scratch dir;
    // 81 characters, of which 80 are read, so the final "c" is lost.
    const std::string long_line = std::string(79, 'a') + "bc";
    RunResult r = run_over(dir, kestoban(2), kWaterGasSto, "2\n" + long_line + "\nsecond\nN\n1\n\nN\n7 25\nN\n0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> report = lines_of(dir.get("HALOUT.DAT"));
    ASSERT_GE(report.size(), 2u);
    // The report writes each title after three blanks, padded to 80 columns, as the second line
    // shows.
    EXPECT_EQ(report[0], "   " + std::string(79, 'a') + "b");
    EXPECT_EQ(report[1], "   second" + std::string(74, ' '));
}

}  // namespace
}  // namespace halmor::test
