#include "runfiles/species_list.hpp"

#include "app/run.hpp"

namespace halmor {

int begin_run_file(Run& run, Variant v, int plain_unit, const char* plain_name, int gas_unit,
                   const char* gas_name) {
    const bool gas = v == Variant::Gas;
    const int u = gas ? gas_unit : plain_unit;
    run.io.open_unknown(u, gas ? gas_name : plain_name, std::source_location::current());
    write(run.io, u, "(10A8)", run.rec.autre.title.range(1, 10));
    write(run.io, u, "(10A8)", run.rec.autre.title.range(11, 20));
    return u;
}

int species_rows(const Run& run, Variant v) {
    return v == Variant::Gas ? run.rec.autre.npgas : run.rec.autre.npres;
}

SpeciesRow species_row(const Run& run, Variant v, int j) {
    if (v == Variant::Gas) {
        const int k = run.rec.gases.rlist[j];
        return {k, run.rec.gases.rmol[k]};
    }
    const int k = run.rec.spec.ilist[j];
    return {k, run.rec.spec.xmol[k]};
}

}  // namespace halmor
