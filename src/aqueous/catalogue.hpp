#pragma once

namespace halmor {
struct Run;

// Asks for the highest component-species index, finds the H+ line of the
// database and reads slots 1..nspec, then puts the four forced species into
// slots 19, 20, 24 and 25. Stops the run when the database has no H+ line.
void catalogue(Run& run);

}  // namespace halmor
