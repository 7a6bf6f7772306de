// What the two run files share: the file of each variant with its title
// lines, and the species rows of each variant.
#pragma once

#include "runfiles/run_files.hpp"

namespace halmor {

// Opens the file of the variant on its unit (the plain file or the gas
// variant) and writes the two title lines; returns the unit.
int begin_run_file(io::Io& io, const Records& r, Variant v, int plain_unit, const char* plain_name, int gas_unit,
                   const char* gas_name);

// The species rows of a variant: the converted water analysis (ilist with
// xmol) or the recombined composition (rlist with rmol). Water's total is in
// kilograms in both.
struct SpeciesRow {
    int slot;
    double total;  // total moles
};
int species_rows(const Records& r, Variant v);
SpeciesRow species_row(const Records& r, Variant v, int j);

}  // namespace halmor
