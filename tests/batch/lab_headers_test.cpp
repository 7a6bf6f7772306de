// Headings as laboratory sheets write them: the unit split off, the name
// matched to a slot of the sample database (as written, without its charge
// signs, as an element or conventional form), metadata columns, and the
// suggestions for a misspelled heading.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/lab_headers.hpp"
#include "support/file_text.hpp"

namespace halmor::test {
namespace {

using batch::Component;
using batch::ComponentMatch;
using batch::SlotSpecies;

// The names of the sample KESTOBAN.QVN from its H+ line on, columns 1-20.
const std::vector<std::string>& example_names() {
    // Built once on first use: lines before the one starting with "H+" and six blanks are skipped,
    // then up to 70 names are kept, each cut to 20 characters with trailing blanks dropped, so an
    // all-blank line gives an empty name. Position i holds the species of slot i+1; Na+ at index 7
    // is slot 8.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        std::istringstream text(read_file(std::filesystem::path(HALMOR_EXAMPLES_DIR) / "KESTOBAN.QVN"));
        std::string line;
        while (std::getline(text, line) && v.size() < 70) {
            if (v.empty() && line.substr(0, 8) != "H+      ") continue;
            std::string name = line.substr(0, 20);
            name.erase(name.find_last_not_of(' ') + 1);
            v.push_back(name);
        }
        return v;
    }();
    return names;
}

// Keeps the order of the names, so a slot number is a position plus one. Only the name of each
// SlotSpecies is filled in.
std::vector<SlotSpecies> slots_of(const std::vector<std::string>& names) {
    std::vector<SlotSpecies> s;
    for (const std::string& n : names) s.push_back({n});
    return s;
}

TEST(LabHeaders, TheUnitIsSplitOffTheName) {
    struct Case {
        std::string heading;
        std::string name;
        std::string unit_text;
        std::string unit;  // the unit's spelling in the table; "" for none
        std::string as;
    };
    // `unit` is the table's own spelling, so "MEQ/L" maps to "meq/L". A group the table does not
    // know still lands in unit_text, as with "Fe (total)" and "mg/kgw", but leaves no unit. Text
    // after "as" goes to `as`.
    const std::vector<Case> cases{
        {"Na (mg/kg)", "Na", "mg/kg", "mg/kg", ""},
        {"SiO2 [mg/L]", "SiO2", "mg/L", "mg/L", ""},
        {"Na(mg/kg)", "Na", "mg/kg", "mg/kg", ""},
        {"B mg/kg", "B", "mg/kg", "mg/kg", ""},
        {"Mg++ [MEQ/L]", "Mg++", "MEQ/L", "meq/L", ""},
        {"alkalinity (mg/L as CaCO3)", "alkalinity", "mg/L", "mg/L", "CaCO3"},
        {"alkalinity [mg/kg AS CaCO3]", "alkalinity", "mg/kg", "mg/kg", "CaCO3"},
        {"B(OH)3(aq) (\xC2\xB5g/kg)", "B(OH)3(aq)", "\xC2\xB5g/kg", "\xC2\xB5g/kg", ""},
        {"  Cl-  ", "Cl-", "", "", ""},
        // A group right after the name is part of it; one after a blank that
        // is no unit is told as such.
        {"SiO2(aq)", "SiO2(aq)", "", "", ""},
        {"Ti(OH)4(aq)", "Ti(OH)4(aq)", "", "", ""},
        {"Fe (total)", "Fe", "total", "", ""},
        {"Na (mg/kgw)", "Na", "mg/kgw", "", ""},
        {"notes on site", "notes on site", "", "", ""},
        {"(mg/L)", "", "mg/L", "mg/L", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const batch::Heading h = batch::split_heading(c.heading);
        EXPECT_EQ(h.name, c.name);
        EXPECT_EQ(h.unit_text, c.unit_text);
        // A heading without a known unit has no unit entry, and that compares equal to the empty
        // spelling.
        EXPECT_EQ(h.unit ? std::string(h.unit->name) : "", c.unit);
        EXPECT_EQ(h.as, c.as);
    }
}

TEST(LabHeaders, NamesMatchTheDatabasesSlots) {
    const std::vector<SlotSpecies> slots = slots_of(example_names());
    struct Case {
        std::string name;
        std::string as;
        int slot;              // 0: no component
        std::string measured;  // what was measured, "" for the species itself
        double weight;         // its weight, g/mol
        double per;
        int form;
        bool equivalents_only;
    };
    // Form 0 means the species as the database writes it. Otherwise the number counts along its
    // slot's forms in the order listed in FormCharges, so "HCO3" is form 2 of slot 5 and "CO2"
    // form 4. `per` is how many of the typed species make one measured unit: 2 HCO3- to 1 CaCO3.
    const std::vector<Case> cases{
        // As written, and without charge signs and (aq).
        {"Na+", "", 8, "", 0, 0, 0, false},
        {"Na", "", 8, "", 0, 0, 0, false},
        {"Cl", "", 3, "", 0, 0, 0, false},
        {"SO4", "", 4, "", 0, 0, 0, false},
        {"Mg", "", 11, "", 0, 0, 0, false},
        {"O2", "", 31, "", 0, 0, 0, false},
        // Slots 5 to 7 by the bare name of their form imply the form; as the
        // database writes them they do not.
        {"HCO3-", "", 5, "", 0, 0, 0, false},
        {"HCO3", "", 5, "", 0, 0, 2, false},
        {"SiO2(aq)", "", 7, "", 0, 0, 0, false},
        {"SiO2", "", 7, "", 0, 0, 1, false},
        {"HS", "", 6, "", 0, 0, 1, false},
        {"Si", "", 7, "", 0, 0, 2, false},
        {"H2S", "", 6, "", 0, 0, 2, false},
        {"CO2", "", 5, "", 0, 0, 4, false},
        // Element forms, with IUPAC's conventional atomic weights.
        {"B", "", 15, "B", 10.81, 1, 0, false},
        {"B(OH)3", "B", 15, "B", 10.81, 1, 0, false},
        {"NH4-N", "", 32, "N", 14.007, 1, 0, false},
        {"NH4", "N", 32, "N", 14.007, 1, 0, false},
        {"NO3-N", "", 46, "N", 14.007, 1, 0, false},
        {"NO3 as N", "", 46, "N", 14.007, 1, 0, false},
        {"NO2-N", "", 61, "N", 14.007, 1, 0, false},
        {"SO4-S", "", 4, "S", 32.06, 1, 0, false},
        {"SO4--", "S", 4, "S", 32.06, 1, 0, false},
        {"PO4-P", "", 39, "P", 30.974, 1, 0, false},
        // Alkalinity: as CaCO3 (40.078 + 12.011 + 3 x 15.999 = 100.086), two
        // HCO3- to one CaCO3; as HCO3; in equivalents only without "as".
        {"alkalinity_as_CaCO3", "", 5, "CaCO3", 100.086, 2, 2, false},
        {"Alkalinity as CaCO3", "", 5, "CaCO3", 100.086, 2, 2, false},
        {"alkalinity", "CaCO3", 5, "CaCO3", 100.086, 2, 2, false},
        {"HCO3", "CaCO3", 5, "CaCO3", 100.086, 2, 2, false},
        {"alkalinity", "HCO3", 5, "", 0, 0, 2, false},
        {"ALKALINITY", "", 5, "", 0, 0, 2, true},
        // No component.
        {"Chloride", "", 0, "", 0, 0, 0, false},
        {"C", "", 0, "", 0, 0, 0, false},
        {"S", "", 0, "", 0, 0, 0, false},
        {"na", "", 0, "", 0, 0, 0, false},
        {"temp_C", "", 0, "", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " as " + c.as);
        const ComponentMatch m = batch::match_component(c.name, c.as, slots);
        // A name that matches nothing is not an error here. It only leaves the component empty, so
        // `error` stays empty in every case.
        EXPECT_EQ(m.error, "");
        if (c.slot == 0) {
            EXPECT_FALSE(m.component.has_value());
            continue;
        }
        ASSERT_TRUE(m.component.has_value());
        const Component& k = *m.component;
        EXPECT_EQ(k.slot, c.slot);
        EXPECT_EQ(k.form, c.form);
        EXPECT_EQ(k.equivalents_only, c.equivalents_only);
        // The measured form is there exactly when the case names one. Weight and per are checked
        // only then.
        EXPECT_EQ(k.measured.has_value(), !c.measured.empty());
        if (k.measured) {
            EXPECT_EQ(k.measured->as, c.measured);
            EXPECT_EQ(k.measured->weight, c.weight);
            EXPECT_EQ(k.measured->per, c.per);
        }
    }
}

TEST(LabHeaders, NamesThatCannotBeMatched) {
    const std::vector<SlotSpecies> slots = slots_of(example_names());
    // `small` holds slots 1 to 8, so it lacks slot 15 (B(OH)3) and slot 32 (NH4). `tiny` holds
    // slots 1 to 4, so it lacks slot 5. `repeated` appends Na+ again as slot 9.
    std::vector<std::string> first8(example_names().begin(), example_names().begin() + 8);
    const std::vector<SlotSpecies> small = slots_of(first8);
    std::vector<std::string> four(example_names().begin(), example_names().begin() + 4);
    const std::vector<SlotSpecies> tiny = slots_of(four);
    std::vector<std::string> twice = first8;
    twice.push_back("Na+");
    const std::vector<SlotSpecies> repeated = slots_of(twice);
    struct Case {
        std::string name;
        std::string as;
        const std::vector<SlotSpecies>* slots;
        std::vector<std::string> says;
    };
    // Each case must give no component and an error holding every listed fragment. Fe must list
    // both iron slots. Na+ written as the database writes it is ambiguous between slots 8 and 9.
    // "Na" as N points to names that take "as N". An unknown name reports no species.
    const std::vector<Case> cases{
        {"Fe", "", &slots, {"\"Fe++\" (slot 12)", "\"Fe+++\" (slot 34)"}},
        {"Na+", "", &repeated, {"slots 8 and 9", "ambiguous"}},
        {"Na", "", &repeated, {"slot 8", "slot 9"}},
        {"NH4-N", "", &small, {"NH4", "lacks"}},
        {"B", "", &small, {"B(OH)3", "lacks"}},
        {"alkalinity", "CaCO3", &tiny, {"slot 5"}},
        {"alkalinity", "CO3", &slots, {"CaCO3 or as HCO3"}},
        {"Na", "N", &slots, {"NH4-N", "alkalinity_as_CaCO3"}},
        {"Xx", "N", &slots, {"no species \"Xx\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " as " + c.as);
        const ComponentMatch m = batch::match_component(c.name, c.as, *c.slots);
        EXPECT_FALSE(m.component.has_value());
        // The full message is streamed on failure so a missing fragment can be seen in context.
        for (const std::string& s : c.says) EXPECT_NE(m.error.find(s), std::string::npos) << m.error;
    }
}

TEST(LabHeaders, FormCharges) {
    // CO3 HCO3 H2CO3 CO2 C; HS H2S S; SiO2 Si.
    const std::vector<std::pair<std::pair<int, int>, double>> cases{
        {{5, 1}, -2.0}, {{5, 2}, -1.0}, {{5, 3}, 0.0},  {{5, 4}, 0.0}, {{5, 5}, 0.0},
        {{6, 1}, -1.0}, {{6, 2}, 0.0},  {{6, 3}, -2.0}, {{7, 1}, 0.0}, {{7, 2}, 0.0},
    };
    for (const auto& [form, charge] : cases)
        EXPECT_EQ(batch::form_charge(form.first, form.second), charge) << form.first << " " << form.second;
}

TEST(LabHeaders, MetadataColumns) {
    // nullopt means the heading is not metadata. A "meta:" prefix, in either case, is stripped
    // along with blanks at both ends, leaving "" for a bare "meta:". Other metadata names keep
    // their case but lose outer blanks. "depth (m)" is accepted, while "depth(m)" and "dates" are
    // not.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"meta:campaign", "campaign"},
        {"META: field crew ", "field crew"},
        {"meta:", ""},
        {"date", "date"},
        {"Date", "Date"},
        {"LAB_ID", "LAB_ID"},
        {" Notes ", "Notes"},
        {"depth (m)", "depth (m)"},
        {"Elevation [m a.s.l.]", "Elevation [m a.s.l.]"},
        {"comment", "comment"},
        {"dates", std::nullopt},
        {"sample", std::nullopt},
        {"Na (mg/kg)", std::nullopt},
        {"depth(m)", std::nullopt},
    };
    for (const auto& [heading, name] : cases) {
        const std::optional<std::string_view> got = batch::metadata_name(heading);
        // The result is a view into the heading, so it is copied into a std::string to compare
        // with the expected optional.
        EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, name) << heading;
    }
}

TEST(LabHeaders, SuggestionsRankTheLabFormsFirst) {
    const std::vector<SlotSpecies> slots = slots_of(example_names());
    // Headings of the table itself, offered beside the slot names. "Temp" should rank temp_C
    // first.
    const std::vector<std::string_view> columns{"sample", "unit", "pH", "temp_C", "density", "carbonate_as"};
    struct Case {
        std::string name;
        std::string first;  // the first suggestion
        std::string also;   // among the three
    };
    // `first` must open the returned string, quotes included. An empty `first` checks only that
    // `also` appears somewhere, as for "Dat", whose leading suggestion is not fixed.
    const std::vector<Case> cases{
        {"S04", "\"SO4--\"", "\"SO4--\""},
        {"Si02", "\"SiO2(aq)\"", "\"SiO2(aq)\""},
        {"Nax", "\"Na+\"", "\"Na+\""},
        {"NH4N", "\"NH4+\"", "\"NH4-N\""},
        {"alkalinty", "\"alkalinity_as_CaCO3\"", "\"alkalinity_as_CaCO3\""},
        {"Temp", "\"temp_C\"", "\"time\""},
        {"Dat", "", "\"date\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string s = batch::closest_names(c.name, slots, columns);
        if (!c.first.empty()) {
            EXPECT_EQ(s.substr(0, c.first.size()), c.first) << s;
        }
        EXPECT_NE(s.find(c.also), std::string::npos) << s;
    }
    // A form whose species the database lacks is not offered.
    std::vector<std::string> first8(example_names().begin(), example_names().begin() + 8);
    // Slot 32 is outside the first eight names, so the NH4-N form has no species and must not
    // appear even when spelled exactly.
    EXPECT_EQ(batch::closest_names("NH4-N", slots_of(first8), columns).find("NH4-N"), std::string::npos);
}

}  // namespace
}  // namespace halmor::test
