// The conversion of the analysis as typed to moles and molalities.
#pragma once

#include "model/records.hpp"

namespace halmor {

// Converts the analysis into moles and molalities of each present slot, the
// water mass and the total weight of the basis, re-expresses the amounts in
// ppm (mg/l when the density is not 1) and lists the present slots. dens is
// the solution density in kg/l.
void specie(Records& r, double dens);

}  // namespace halmor
