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

// The four forced element ions of slots 19, 20, 24 and 25.
void force_species(SpeciesTables& s);

}  // namespace halmor
