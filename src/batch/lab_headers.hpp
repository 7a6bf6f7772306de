// Column headings as laboratory sheets write them: a name with its unit
// ("Na (mg/kg)", "SiO2 [mg/L]", "B mg/kg", "alkalinity (mg/L as CaCO3)"), a
// species without its charge signs ("SO4", "Na"), an element or conventional
// form ("B", "NH4-N", alkalinity as CaCO3), and the metadata columns that are
// carried into the summary. Pure: it reads only what it is handed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/lab_units.hpp"

namespace halmor::batch {

// A heading split into its name and the unit written after it.
struct Heading {
    std::string_view name;          // the heading without its unit, trimmed
    std::string_view unit_text;     // the unit as written; empty when the heading gives none
    const LabUnit* unit = nullptr;  // its unit; nullptr when unit_text names none
    std::string_view as;            // "CaCO3" of "(mg/L as CaCO3)"; empty when none
};

// A last group in brackets, "(...)" or "[...]", that reads as a unit (with
// " as X" after it) is the unit; so is one after a blank that does not (it
// is then told as no unit), while a group right after the name is part of it
// ("SiO2(aq)"). Without such a group, a last word after a blank that is a
// unit's name is the unit ("B mg/kg").
Heading split_heading(std::string_view heading);

// A component slot of the database as a heading may name it: slot i at [i - 1].
struct SlotSpecies {
    std::string_view name;  // the name the dialogue prompts (trailing blanks dropped)
};

// The name without its charge signs and "(aq)": "SO4--" is "SO4", "SiO2(aq)" "SiO2".
std::string_view bare_name(std::string_view name);

// What a heading's name stands for.
struct Component {
    int slot = 0;
    // An element or conventional form: what was measured, converted to the
    // slot's species by weight; none for the species itself.
    std::optional<Measured> measured;
    // The answer of the form question of slot 5, 6 or 7 that the heading
    // implies ("HCO3" and alkalinity: 2, "SiO2": 1, "HS": 1); 0 when none.
    int form = 0;
    // Alkalinity without "as CaCO3" or "as HCO3": only equivalents say what it is.
    bool equivalents_only = false;
};

// The outcome of matching a name: a component, or an error (an ambiguous
// name, a form the database lacks the species of), or neither (no match).
struct ComponentMatch {
    std::optional<Component> component;
    std::string error;
};

// Matches a heading's name (and the "as X" of its unit) to a component: the
// database name as it stands; the bare name when exactly one slot has it
// (several: an error listing them); B as B(OH)3; NH4-N, NO3-N, NO2-N, SO4-S,
// PO4-P (or "NH4 as N" and the like) as those species; alkalinity as CaCO3
// (alkalinity_as_CaCO3, or "as CaCO3" in its unit) as HCO3- in slot 5; the
// forms of slots 5 to 7 by their bare names.
ComponentMatch match_component(std::string_view name, std::string_view as, std::span<const SlotSpecies> slots);

// The standard atomic weights the forms are converted with (IUPAC's
// conventional values), and the weight of CaCO3 made from them.
struct AtomicWeight {
    std::string_view symbol;
    double weight;
};
std::span<const AtomicWeight> atomic_weights();
inline constexpr double kCaCO3Weight = 100.086;  // 40.078 + 12.011 + 3 x 15.999

// The element and conventional forms a heading may use, with the bare name
// of the species each becomes ("NH4-N" becomes "NH4"), as the suggestions and
// the guide list them.
struct ConventionalForm {
    std::string_view heading;  // "NH4-N"
    std::string_view species;  // the bare name of the species: "NH4"; "" for slot 5's HCO3
    std::string_view as;       // "N"
    double per;                // species per measured unit
};
std::span<const ConventionalForm> conventional_forms();

// The charge of a form of slot 5, 6 or 7 (form answer 1..5, 1..3, 1..2):
// CO3 -2, HCO3 -1, HS -1, S -2, the others 0.
double form_charge(int slot, int form);

// The name a metadata column keeps in the summary: "meta:NAME" gives NAME;
// the plain names (date, time, location, site, well, depth, elevation,
// latitude, longitude, easting, northing, lab, lab_id, notes, comment) match
// without regard to case and give themselves as written. Nothing for any
// other heading.
std::optional<std::string_view> metadata_name(std::string_view heading);
std::span<const std::string_view> plain_metadata_names();

// The three names nearest to a misspelled heading, quoted, nearest first:
// the database's names (near by their full or bare name), the conventional
// forms the database has the species of, then the given column names and the
// metadata names; on a tie, in that order.
std::string closest_names(std::string_view name, std::span<const SlotSpecies> slots,
                          std::span<const std::string_view> columns);

}  // namespace halmor::batch
