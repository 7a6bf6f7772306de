// The component-species catalogue: slots 1..nspec from the database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/layout.hpp"
#include "io/record.hpp"
#include "io/units.hpp"
#include "model/outcome.hpp"
#include "model/records.hpp"

namespace halmor {

// KESTOBAN.QVN, the component-species database: its list starts at the line
// whose first eight columns are "H+" and six blanks; slot i is the i-th line
// from there, at most kSlots of them.
inline constexpr std::string_view kCatalogueFile = "KESTOBAN.QVN";
inline constexpr std::string_view kHPlusKey = "H+      ";
inline constexpr io::ReadLayout<io::Kind::Text> kKeyField = "(A8)";
// A component line: name (columns 1-20), charge (21-22), formula weight (40-47).
inline constexpr io::ReadLayout<io::Kind::Text, io::Kind::Real, io::Kind::Real> kComponentLine = "(A20,F2.0,T40,F8.5)";
inline constexpr io::Columns kNameColumns = io::field_columns(kComponentLine.get(), 0);
inline constexpr io::Columns kChargeColumns = io::field_columns(kComponentLine.get(), 1);
inline constexpr io::Columns kWeightColumns = io::field_columns(kComponentLine.get(), 2);
inline constexpr std::size_t kWeightLastColumn = kWeightColumns.last;

// KESTOBAN.QVN read as a run may read it, each component line with the
// status of its read rather than a failure: for the check and the batch.
struct CatalogueScan {
    struct Component {
        int line = 0;            // its line number in the file
        std::size_t length = 0;  // its length in characters
        Name name;
        double charge = 0.0;
        double weight = 0.0;  // g/mol
        io::ReadStatus status = io::ReadStatus::Done;
        std::string trouble;  // what cannot be read, when the status is Bad
    };
    int h_plus_line = 0;                // 0: no H+ line, and no run can read a component
    std::vector<Component> components;  // slot i at [i - 1]
    int lines_read = 0;                 // the lines a run may read, from the first
};
// A Failure when the file cannot be opened or read.
CatalogueScan scan_catalogue(int dir);

// Asks for the highest component-species index, finds the H+ line of the
// database and reads slots 1..nspec, then puts the four forced species into
// slots 19, 20, 24 and 25. Stop when the database has no H+ line (after its
// message on the console).
Outcome catalogue(io::Io& io, Records& r);

// The search for the H+ line: the database then stands on it, the next read
// takes it. Stop when the database has none (nothing is written).
Outcome find_h_plus(io::Io& io, const Records& r);

// The element ions that slots 19, 20, 24 and 25 take whatever the database
// holds there: their names and formula weights (single-precision values)
// replace the database's, while the slot keeps the database's charge; charge
// is the ion's own, for comparison.
struct ForcedSpecies {
    int slot;
    const char* name;
    float weight;
    double charge;
};
inline constexpr ForcedSpecies kForcedSpecies[] = {
    {19, "Au+", 196.97f, 1.0}, {20, "Hg++", 200.59f, 2.0}, {24, "Sb+++", 121.75f, 3.0}, {25, "As+++", 74.92f, 3.0}};

// Puts the forced element ions into their slots.
void force_species(SpeciesTables& s);

}  // namespace halmor
