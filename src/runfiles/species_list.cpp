/*
 * Opens a run file of either variant and reads its species rows, so the equilibrium and mixing
 * writers share one path: open the file by variant, write its title, then walk the variant's list
 * row by row.
 */
#include "runfiles/species_list.hpp"

#include "io/line_io.hpp"

namespace halmor {

int begin_run_file(io::Io& io, const Records& r, Variant v, int plain_unit, const char* plain_name, int gas_unit,
                   const char* gas_name) {
    const bool gas = v == Variant::Gas;
    const int u = gas ? gas_unit : plain_unit;
    io.open_unknown(u, gas ? gas_name : plain_name, io::Place::here());
    // The title goes out as twenty 8-character fields, ten on each of the two lines.
    write(io, u, "(10A8)", r.autre.title.range(1, 10));
    write(io, u, "(10A8)", r.autre.title.range(11, 20));
    return u;
}

int species_rows(const Records& r, Variant v) { return v == Variant::Gas ? r.autre.npgas : r.autre.npres; }

// j indexes the variant's list; the slot it yields then indexes that variant's totals.
SpeciesRow species_row(const Records& r, Variant v, int j) {
    if (v == Variant::Gas) {
        const int k = r.gases.rlist[j];
        return {k, r.gases.rmol[k]};
    }
    const int k = r.spec.ilist[j];
    return {k, r.spec.xmol[k]};
}

}  // namespace halmor
