/*
 * Writes the mixing run file, PLUVRUN.DAT, or PLUVRUN.GAS for the gas variant, laid out like the
 * equilibrium file but with more parameters: eight physical values, the step increment, limit and
 * total mixer, eight energy and mass values, eighteen integer switches, the species rows, then
 * empty headers for the sections edited by hand.
 */
#include "io/line_io.hpp"
#include "runfiles/run_files.hpp"
#include "runfiles/species_list.hpp"

namespace halmor {

WrittenRunFile write_mixing_file(io::Io& io, const Records& r, const FileParams& p, Variant v) {
    const bool gas = v == Variant::Gas;
    const int u = begin_run_file(io, r, v, r.outpu.iupluv, "PLUVRUN.DAT", r.outpu.iupluvg, "PLUVRUN.GAS");
    write(io, u, "(/,'<  erpc  ><   pH   >< pfluid ><  temp  ><  tempc >','<  volbox-1  ><rhofresh>< rhoroc >')");
    // rhoroc is not held: it is always 0.0.
    write(io, u, "(1X,E9.3,4(1X,G9.4),1X,G13.8,2(1X,G9.4))", p.plvpar[1], gas ? 0.0 : p.plvpar[2], p.plvpar[3],
          p.plvpar[4], p.plvpar[5], p.plvpar[6], p.plvpar[7], 0.0);
    write(io, u, "(/,'< step increm >< step limit  >< total mixer >')");
    // Entries 8 and 9 are the increment and limit typed at the menu with PFLUID; entry 10 is the
    // total mixer.
    write(io, u, "(3(1X,G14.4))", p.plvpar.range(8, 10));
    write(io, u, "(/,'<  enth  >< senth  >< denth  >< totwat >< solmin >','<   rm   ><  aqgrm >< suprnt >')");
    write(io, u, "(8(1X,G9.3))", p.plvpar.range(11, 18));
    write(io, u, "(/,'l/v:0  chg    i    i    n    i  lim         i   it ','   i    i   in incr  min         a  min')");
    write(io, u, "('hiP:1  bal frac punc loop step  sol looc enth  ref ','deal psat crem    P solv neut watr  chg')");
    write(io, u, "(18I5)", p.plvint.range(1, 18));
    write(io, u,
          "(/,' saq> <   name   ><   total moles   >','< species molality><       gamma     ><   mixer moles   >')");

    for (int j = 1; j <= species_rows(r, v); ++j) {
        const auto [k, total] = species_row(r, v, j);
        // Each row carries mixer moles of 0.0 after the gamma of 1.0, filling the header's six
        // columns.
        write(io, u, "(I5,1X,A12,2E19.12,2G19.12)", k, r.spec.spname[k], total, p.mtrys[k], 1.0, 0.0);
    }
    write(io, u, "(/,'<     minerals     >  < min trial moles>')");
    write(io, u, "(/,'<    reactants     >  <     wt. pct.   ><  ppm? >')");
    write(io, u, "(/,'< mins to suppress >')");
    write(io, u, "(/,'< don''t fractionate>')");
    write(io, u, "(/,'<  T-P curve data  >')");
    return {gas ? "PLUVRUN.GAS" : "PLUVRUN.DAT", gas};
}

}  // namespace halmor
