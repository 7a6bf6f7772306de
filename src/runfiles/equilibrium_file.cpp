/*
 * Writes the equilibrium run file, DERRUN.DAT, or DERRUN.GAS for the gas variant: eight
 * parameters, eleven integer switches, then one row per species with its total moles, trial
 * molality and a gamma of 1.0, and an empty header for forced mineral equilibria; the returned
 * record names the file and its variant.
 */
#include "io/line_io.hpp"
#include "runfiles/run_files.hpp"
#include "runfiles/species_list.hpp"

namespace halmor {

WrittenRunFile write_equilibrium_file(io::Io& io, const Records& r, const FileParams& p, Variant v) {
    const bool gas = v == Variant::Gas;
    const int u = begin_run_file(io, r, v, r.outpu.iuder, "DERRUN.DAT", r.outpu.iuderg, "DERRUN.GAS");
    write(io, u, "(/,'<  eprc  ><   pH   ><  unact >< alkaln >< tempc  >','<   rm   >< pr_min >< pfluid >')");
    // The measured pH does not hold for the water with its gas: the gas variant writes 0.0.
    write(io, u, "(8(1X,G9.3))", p.derpar[1], gas ? 0.0 : p.derpar[2], p.derpar[3], p.derpar[4], p.derpar[5],
          p.derpar[6], p.derpar[7], p.derpar[8]);
    write(io, u, "(/,'     l/v:0         i  chg    n ichg    i igeo','   it         a')");
    write(io, u, "('     hiP:1 nmtt step  bal loop  bal sunk thrm','  ref neut watr')");
    write(io, u, "(5X,11I5)", p.derint.range(1, 11));
    write(io, u, "(/,' saq> <   name   ><   total moles   >','<  trial molality ><       gamma     >')");

    for (int j = 1; j <= species_rows(r, v); ++j) {
        // species_row gives slot k and its total for row j of the variant, up to species_rows rows
        // for it.
        const auto [k, total] = species_row(r, v, j);
        write(io, u, "(I5,1X,A12,2E19.12,2G19.12)", k, r.spec.spname[k], total, p.mtrys[k], 1.0);
    }
    write(io, u, "(/,'< force equil. with>  ieq>  log act>')");
    return {gas ? "DERRUN.GAS" : "DERRUN.DAT", gas};
}

}  // namespace halmor
