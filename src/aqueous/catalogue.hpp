// The component-species catalogue: slots 1..nspec from the database.
#pragma once

#include "io/units.hpp"
#include "model/outcome.hpp"
#include "model/records.hpp"

namespace halmor {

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
