#pragma once

namespace halmor {
struct Run;

// Converts the analysis as typed into moles and molalities of each present
// slot, the water mass and the total weight of the basis, re-expresses the
// amounts in ppm (mg/l when the density is not 1) and lists the present
// slots. dens is the solution density in kg/l.
void specie(Run& run, double dens);

}  // namespace halmor
