// The shipped sample data and answer files: every answer file drives a whole
// run to a plain stop with the files it is meant to leave, and the sample
// database and gas table hold what the program relies on.
//
// Expected values here come from the answer files and the data files as a
// reader sees them (typed titles, the slots typed non-zero, names and charges
// parsed from the columns), never from what the program computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/text.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;


std::string field(const std::string& line, std::size_t first_col, std::size_t width) {
    std::string padded = line;
    if (padded.size() < first_col - 1 + width) padded.resize(first_col - 1 + width, ' ');
    return padded.substr(first_col - 1, width);
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One component-species line of KESTOBAN.QVN as its columns give it.
struct Species {
    std::string name;  // columns 1-20, trailing blanks removed
    std::string charge_field;  // columns 21-22
    std::string weight_field;  // columns 40-47
};

// The lines from the H+ key line on.
std::vector<Species> catalogue() {
    const std::vector<std::string> lines = lines_of(read_file(kExamples / "KESTOBAN.QVN"));
    std::vector<Species> out;
    bool found = false;
    for (const std::string& l : lines) {
        if (!found && field(l, 1, 8) != "H+      ") continue;
        found = true;
        const std::string name = field(l, 1, 20);
        out.push_back({name.substr(0, name.find_last_not_of(' ') + 1), field(l, 21, 2), field(l, 40, 8)});
    }
    return out;
}

int charge_of(const Species& s) { return std::stoi(trim(s.charge_field)); }
double weight_of(const Species& s) { return std::stod(trim(s.weight_field)); }

// One record of GAS.STO read by its columns.
struct Gas {
    std::string name;
    std::string line;
    double weight = 0;
    int count = 0;
    std::vector<std::pair<double, int>> terms;  // coefficient, slot
};

std::vector<Gas> gas_table() {
    std::vector<Gas> out;
    for (const std::string& l : lines_of(read_file(kExamples / "GAS.STO"))) {
        if (trim(field(l, 1, 20)).empty()) break;  // a blank name ends the list
        Gas g;
        g.line = l;
        g.name = trim(field(l, 1, 20));
        g.weight = std::stod(trim(field(l, 22, 8)));
        g.count = std::stoi("0" + trim(field(l, 30, 2)));
        for (int m = 0; m < g.count; ++m) {
            const std::size_t col = 33 + 8 * static_cast<std::size_t>(m);
            g.terms.emplace_back(std::stod(trim(field(l, col, 6))), std::stoi(trim(field(l, col + 6, 2))));
        }
        out.push_back(g);
    }
    return out;
}

TEST(SampleData, DatabaseLinesFollowTheCatalogueColumns) {
    const std::vector<std::string> all = lines_of(read_file(kExamples / "KESTOBAN.QVN"));
    const auto key = std::find_if(all.begin(), all.end(), [](const std::string& l) { return field(l, 1, 8) == "H+      "; });
    ASSERT_NE(key, all.end()) << "no H+ key line";
    EXPECT_GE(key - all.begin(), 2) << "a few header lines come before the key";

    const std::vector<Species> cat = catalogue();
    ASSERT_GE(cat.size(), 70u);
    for (std::size_t i = 0; i < cat.size(); ++i) {
        const Species& s = cat[i];
        SCOPED_TRACE("slot " + std::to_string(i + 1) + " " + s.name);
        EXPECT_FALSE(s.name.empty());
        const std::string c = trim(s.charge_field);
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.find_first_not_of("-0123456789"), std::string::npos) << "[" << s.charge_field << "]";
        EXPECT_NE(s.charge_field[1], ' ') << "the charge is right-aligned";
        EXPECT_NE(s.weight_field.find('.'), std::string::npos) << "[" << s.weight_field << "]";
        EXPECT_EQ(s.weight_field.find(' '), std::string::npos) << "[" << s.weight_field << "]";
        EXPECT_GT(weight_of(s), 1.0);
    }

    // The slots the program relies on, with charges and weights worked out by
    // hand from the atomic weights (H 1.00794, C 12.0107, N 14.0067, O 15.9994,
    // Si 28.0855, S 32.065, Cl 35.453).
    struct Role {
        int slot;
        const char* name;
        int charge;
        double weight;
    };
    const Role roles[] = {
        {1, "H+", 1, 1.00794},
        {2, "H2O", 0, 2 * 1.00794 + 15.9994},
        {3, "Cl-", -1, 35.453},
        {4, "SO4--", -2, 32.065 + 4 * 15.9994},
        {5, "HCO3-", -1, 1.00794 + 12.0107 + 3 * 15.9994},
        {6, "HS-", -1, 1.00794 + 32.065},
        {7, "SiO2(aq)", 0, 28.0855 + 2 * 15.9994},
        {19, "Au+", 1, 196.966569},
        {20, "Hg++", 2, 200.59},
        {24, "Sb+++", 3, 121.760},
        {25, "As+++", 3, 74.92160},
        {31, "O2(aq)", 0, 2 * 15.9994},
        {32, "NH4+", 1, 14.0067 + 4 * 1.00794},
    };
    for (const Role& r : roles) {
        const Species& s = cat[static_cast<std::size_t>(r.slot - 1)];
        EXPECT_EQ(s.name, r.name) << "slot " << r.slot;
        EXPECT_EQ(charge_of(s), r.charge) << r.name;
        EXPECT_NEAR(weight_of(s), r.weight, 6e-5) << r.name;
    }
}

TEST(SampleData, GasStoichiometriesAreBalanced) {
    const std::vector<Species> cat = catalogue();
    const std::vector<Gas> gases = gas_table();
    ASSERT_GE(gases.size(), 8u);

    ASSERT_EQ(gases[0].name, "H2O") << "H2O gas comes first";
    ASSERT_EQ(gases[0].terms.size(), 1u);
    EXPECT_EQ(gases[0].terms[0], std::make_pair(1.0, 2));

    std::set<std::string> names;
    int without_terms = 0;
    for (const Gas& g : gases) {
        SCOPED_TRACE(g.line);
        names.insert(g.name);
        EXPECT_EQ(field(g.line, 21, 1), " ");
        EXPECT_EQ(field(g.line, 32, 1), " ");
        EXPECT_NE(field(g.line, 22, 8).find('.'), std::string::npos);
        ASSERT_GE(g.count, 0);
        ASSERT_LE(g.count, 7);
        if (g.count == 0) ++without_terms;
        double charge = 0;
        double mass = 0;
        for (const auto& [coef, slot] : g.terms) {
            ASSERT_GE(slot, 1);
            ASSERT_LE(slot, 70);
            const Species& s = cat[static_cast<std::size_t>(slot - 1)];
            charge += coef * charge_of(s);
            mass += coef * weight_of(s);
        }
        // A neutral gas gives neutral products, and the weights on both sides
        // agree (elements conserved) to the rounding of the written weights.
        EXPECT_NEAR(charge, 0.0, 1e-12);
        if (g.count > 0) {
            EXPECT_NEAR(mass, g.weight, 5e-4);
        }
    }
    for (const char* n : {"CO2", "H2S", "H2", "CH4", "N2", "NH3"}) EXPECT_TRUE(names.count(n)) << n;
    EXPECT_GE(without_terms, 1) << "at least one gas without stoichiometry";
}

// What an answer file is meant to do.
struct Example {
    const char* file;
    std::set<std::string> written;  // run files and report left behind
    bool gas_only = false;
};

const std::vector<Example>& example_runs() {
    static const std::vector<Example> runs = {
        {"ppm-derrun.txt", {"HALOUT.DAT", "DERRUN.DAT"}},
        {"mgl-density.txt", {"HALOUT.DAT"}},
        {"moles-h.txt", {"HALOUT.DAT", "DERRUN.DAT"}},
        {"ppm-pluvrun.txt", {"HALOUT.DAT", "PLUVRUN.DAT", "DERRUN.DAT"}},
        {"gas-add-molpct.txt", {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS"}},
        {"gas-subtract-moles.txt", {"HALOUT.DAT", "PLUVRUN.DAT", "PLUVRUN.GAS"}},
        {"gas-only.txt", {"HALOUT.DAT"}, true},
    };
    return runs;
}

struct Ran {
    RunResult result;
    std::map<std::string, std::string> files;
    std::vector<std::string> answers;
};

Ran run_example(const std::string& file) {
    Scratch s;
    const std::string answers = read_file(kExamples / "answers" / file);
    Ran r;
    r.answers = lines_of(answers);
    r.result = run_over(s, read_file(kExamples / "KESTOBAN.QVN"), read_file(kExamples / "GAS.STO"), answers);
    for (const char* f : {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"})
        if (s.exists(f)) r.files[f] = s.get(f);
    return r;
}

// The slot numbers of the species rows of a run file (the rows under " saq>").
std::vector<int> species_rows(const std::string& file, std::vector<std::string>* names = nullptr) {
    std::vector<int> slots;
    bool in_block = false;
    for (const std::string& l : lines_of(file)) {
        if (l.rfind(" saq>", 0) == 0) {
            in_block = true;
            continue;
        }
        if (!in_block) continue;
        if (l.empty()) break;
        slots.push_back(std::stoi(l.substr(0, 5)));
        if (names) names->push_back(l.substr(6, 12));
    }
    return slots;
}

std::vector<int> slots(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> out;
    for (auto [from, to] : ranges)
        for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

class ExampleRun : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleRun, EndsPlainlyWithItsFiles) {
    const Example& e = GetParam();
    const Ran r = run_example(e.file);
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(r.result.err, "");
    for (const char* f : {"HALOUT.DAT", "DERRUN.DAT", "DERRUN.GAS", "PLUVRUN.DAT", "PLUVRUN.GAS"})
        EXPECT_EQ(r.files.count(f) == 1, e.written.count(f) == 1) << f;

    // The report opens with the title typed on the second and third answer lines.
    ASSERT_GE(r.answers.size(), 3u);
    const std::vector<std::string> report = lines_of(r.files.at("HALOUT.DAT"));
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[0], (e.gas_only ? "1  " : "   ") + pad(r.answers[1], 80));
    EXPECT_EQ(report[1], "   " + pad(r.answers[2], 80));
    if (e.gas_only) {
        EXPECT_EQ(r.files.at("HALOUT.DAT").find("Aqueous species"), std::string::npos);
    }

    // Every run file carries the title lines and names each slot as the database does.
    const std::vector<Species> cat = catalogue();
    const bool gas_phase = r.files.count("DERRUN.GAS") || r.files.count("PLUVRUN.GAS");
    for (const auto& [name, text] : r.files) {
        if (name == "HALOUT.DAT") continue;
        const std::vector<std::string> l = lines_of(text);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], pad(r.answers[1], 80)) << name;
        EXPECT_EQ(l[1], pad(r.answers[2], 80)) << name;
        std::vector<std::string> row_names;
        const std::vector<int> rows = species_rows(text, &row_names);
        ASSERT_FALSE(rows.empty()) << name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string want = cat[static_cast<std::size_t>(rows[i] - 1)].name;
            // Once the gas phase has run, slots 5 to 7 carry the names HCO3-, HS-
            // and SiO2 in every file written after it.
            if (gas_phase && rows[i] == 7) want = "SiO2";
            EXPECT_EQ(row_names[i], pad(want, 12)) << name << " slot " << rows[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExampleRun, ::testing::ValuesIn(example_runs()),
                         [](const auto& p) {
                             std::string n = p.param.file;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The slots typed non-zero in each answer file, read off the files by hand.
TEST(ExampleRuns, SpeciesRowsAreTheSlotsTypedNonZero) {
    // ppm-derrun: slots 3..32 prompted, Au+ (19), Ag+ (27) and O2(aq) (31) typed 0;
    // H+ and water always head the list.
    EXPECT_EQ(species_rows(run_example("ppm-derrun.txt").files.at("DERRUN.DAT")),
              slots({{1, 18}, {20, 26}, {28, 30}, {32, 32}}));

    // ppm-pluvrun: slots 3..46; HS- (6), 19, 20, 23, 26, 27, 34-36, 42, 43 and 45 typed 0.
    const Ran pluv = run_example("ppm-pluvrun.txt");
    const std::vector<int> pluv_rows = slots({{1, 5}, {7, 18}, {21, 22}, {24, 25}, {28, 33}, {37, 41}, {44, 44}, {46, 46}});
    EXPECT_EQ(species_rows(pluv.files.at("PLUVRUN.DAT")), pluv_rows);
    EXPECT_EQ(species_rows(pluv.files.at("DERRUN.DAT")), pluv_rows);

    // gas-add: water slots 3..38 with 19, 27, 31 and 34..38 typed 0; the gases add
    // H+ (1), O2(aq) (31, from H2 and CH4) and N2(aq) (37).
    const Ran add = run_example("gas-add-molpct.txt");
    EXPECT_EQ(species_rows(add.files.at("DERRUN.DAT")), slots({{1, 18}, {20, 26}, {28, 30}, {32, 33}}));
    EXPECT_EQ(species_rows(add.files.at("DERRUN.GAS")), slots({{1, 18}, {20, 26}, {28, 33}, {37, 37}}));
    // Ar and He have no stoichiometry and were given amounts: 20 columns each,
    // a blank between them, and the line ends after the last name.
    EXPECT_NE(add.files.at("HALOUT.DAT").find("  Amounts exclude the following gases:  " + pad("Ar", 21) + pad("He", 20) + "\r\n"),
              std::string::npos);

    // gas-subtract: water slots 3..38 with 19, 27, 31 and 34..36 typed 0; the gases
    // touch H+ (1) and O2(aq) (31) as well.
    const Ran sub = run_example("gas-subtract-moles.txt");
    EXPECT_EQ(species_rows(sub.files.at("PLUVRUN.DAT")), slots({{1, 18}, {20, 26}, {28, 30}, {32, 33}, {37, 38}}));
    EXPECT_EQ(species_rows(sub.files.at("PLUVRUN.GAS")), slots({{1, 18}, {20, 26}, {28, 33}, {37, 38}}));
}

TEST(ExampleRuns, MolesRunListsTheWholeCatalogue) {
    // With 70 asked for in the moles mode, the review lists all 70 slots with
    // their database names (the first 8 characters); 19, 20, 24 and 25 carry
    // the element names the program puts there, which the sample shares.
    const Ran r = run_example("moles-h.txt");
    const std::vector<Species> cat = catalogue();
    for (int slot = 1; slot <= 70; ++slot) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d ", slot);
        const std::string entry = label + pad(cat[static_cast<std::size_t>(slot - 1)].name, 8) + ": ";
        EXPECT_NE(r.result.out.find(entry), std::string::npos) << entry;
    }
    // H+ was typed, so it is the first row of the report and of DERRUN.DAT;
    // 37 slots were typed non-zero.
    const std::vector<int> rows = species_rows(r.files.at("DERRUN.DAT"));
    EXPECT_EQ(rows, slots({{1, 18}, {21, 22}, {24, 25}, {28, 30}, {32, 33}, {35, 41}, {46, 47}, {57, 57}}));
    EXPECT_NE(r.files.at("HALOUT.DAT").find("\r\n      H+         "), std::string::npos);
}

TEST(ExampleRuns, MglRunKeepsTypedValues) {
    const Ran r = run_example("mgl-density.txt");
    const std::string& report = r.files.at("HALOUT.DAT");
    // The typed density in F6.3, the mg/l amounts as typed (K+ as corrected to
    // 1180) and the two additional species with their typed amounts.
    EXPECT_NE(report.find("deg. C.      Solution density =  1.021\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n      K+         0.11800E+04    "), std::string::npos);
    EXPECT_NE(report.find("     Additional species:\r\n      Cs+        0.39000E+01\r\n      NO3-       0.12000E+01\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace halmor::test
