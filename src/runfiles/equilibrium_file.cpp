#include "app/run.hpp"
#include "runfiles/run_files.hpp"

namespace halmor {

void write_equilibrium_file(Run& run, Variant v) {
    Records& r = run.rec;
    const FileParams& p = run.par;
    const bool gas = v == Variant::Gas;
    const int u = gas ? r.outpu.iuderg : r.outpu.iuder;
    run.io.open_unknown(u, gas ? "DERRUN.GAS" : "DERRUN.DAT", std::source_location::current());

    write(run.io, u, "(10A8)", r.autre.title.range(1, 10));
    write(run.io, u, "(10A8)", r.autre.title.range(11, 20));
    write(run.io, u, "(/,'<  eprc  ><   pH   ><  unact >< alkaln >< tempc  >','<   rm   >< pr_min >< pfluid >')");
    // The gas variant leaves the pH for the companion program to find.
    write(run.io, u, "(8(1X,G9.3))", p.derpar[1], gas ? 0.0 : p.derpar[2], p.derpar[3], p.derpar[4],
          p.derpar[5], p.derpar[6], p.derpar[7], p.derpar[8]);
    write(run.io, u, "(/,'     l/v:0         i  chg    n ichg    i igeo','   it         a')");
    write(run.io, u, "('     hiP:1 nmtt step  bal loop  bal sunk thrm','  ref neut watr')");
    write(run.io, u, "(5X,11I5)", p.derint.range(1, 11));
    write(run.io, u, "(/,' saq> <   name   ><   total moles   >','<  trial molality ><       gamma     >')");

    const int n = gas ? r.autre.npgas : r.autre.npres;
    for (int j = 1; j <= n; ++j) {
        const int k = gas ? r.gases.rlist[j] : r.spec.ilist[j];
        const double total = gas ? r.gases.rmol[k] : r.spec.xmol[k];
        write(run.io, u, "(I5,1X,A12,2E19.12,2G19.12)", k, r.spec.spname[k], total, p.mtrys[k], 1.0);
    }
    write(run.io, u, "(/,'< force equil. with>  ieq>  log act>')");
}

}  // namespace halmor
