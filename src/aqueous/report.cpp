/*
 * Writes the report of the converted water analysis to the report unit and returns the same
 * figures as a WaterReport, reading the tables that the conversion filled: the present-slot list,
 * moles, molalities, amounts and total weights. The listing walks the present-slot list, summing
 * charge times moles as it goes; the additional species follow with their amounts as typed, and
 * analysed_solutes then adds every catalogue component in mg per kg of solution. gas_question and
 * closing_message are short screen prompts for the steps after the report.
 */
#include "aqueous/report.hpp"

#include "io/line_io.hpp"
#include "model/answers.hpp"

namespace halmor {

namespace {

// The catalogue's components in mg per kg of solution: moles in the basis x
// g/mol x 1000 / kg of the basis.
void analysed_solutes(const Records& r, WaterReport& out) {
    const SpeciesTables& s = r.spec;
    // With 0.01 mol, 61 g/mol and a 1 kg basis this gives 0.01 × 61 × 1000 / 1 = 610 mg/kg.
    const auto mg_per_kg = [&](int slot, double molar_mass) { return s.xmol[slot] * molar_mass * 1000.0 / s.wtkg; };
    for (int i = 1; i <= r.autre.nspec; ++i)
        out.solutes.push_back({i, std::string(s.spname[i].trimmed()), mg_per_kg(i, s.gfw[i])});
    // Whatever form they were typed in, the moles of slots 5 and 7 are those
    // of the component.
    if (r.autre.nspec >= 5) out.carbonate_as_hco3 = mg_per_kg(5, s.wform[2]);
    if (r.autre.nspec >= 7) out.silica_as_sio2 = mg_per_kg(7, s.wform[9]);
}

}  // namespace

WaterReport aqueous_report(io::Io& io, const Records& r, const EntryState& e) {
    WaterReport out;
    out.unit = e.unit;
    out.ph = r.autre.ph;
    out.tempc = r.autre.tempc;
    out.density = e.dens;
    const SpeciesTables& s = r.spec;
    const int rep = r.outpu.iurep;

    write(io, rep, "(3X,10A8,/,3X,10A8,/)", r.autre.title.range(1, 20));
    write(io, rep, "(2X,65('+'))");
    // The density is exactly 1 unless the mg/l dialogue set another, and only then do the header
    // and column name change to mg/l.
    if (e.dens == 1.0)
        write(io, rep,
              "(30X,'Aqueous species',/,30X,15('-'),/,5X,'pH = ',F6.3,' at ',F6.2,' deg. C.',/,/,5X,"
              "'Species',5X,'    ppm     ',2X,'    Moles      ',3X,'Molality',/,2X,65('+'),/)",
              r.autre.ph, r.autre.tempc);
    else
        write(io, rep,
              "(30X,'Aqueous species',/,30X,15('-'),/,5X,'pH = ',F6.3,' at ',F6.2,' deg. C.',6X,"
              "'Solution density = ',F6.3,/,/,5X,'Species',9X,'   mg/l     ',2X,'    Moles      ',3X,"
              "'Molality',/,2X,65('+'),/)",
              r.autre.ph, r.autre.tempc, e.dens);
    write(io, rep, "(5X,'Water expressed in kilograms except in first ','column',/)");

    // H+ is listed only in the moles mode, where it was typed.
    const int j0 = r.autre.iunit == 4 ? 1 : 2;
    // Adds charge times moles, so a balanced listing sums to zero.
    double cb = 0.0;  // charge balance over the listed rows
    for (int j = j0; j <= r.autre.npres; ++j) {
        const int i = s.ilist[j];
        cb += s.zchg[i] * s.xmol[i];
        write(io, rep, "(6X,A8,3X,3(E11.5,4X))", s.spname[i], s.amt[i], s.xmol[i], s.xmlt[i]);
        out.rows.push_back({i, std::string(s.spname[i].trimmed()), s.xmlt[i], s.zchg[i]});
    }
    // The sums come from the rows pushed in the loop, so they cover the same slots as cb.
    out.sums = charge_sums(out.rows);
    write(io, rep, "(/,4X,'Total weight in kilograms:   ',2(F10.5,5X))", s.wtkg, s.wtpw);
    write(io, rep, "(4X,'Charge balance:                 ',E10.4,/)", cb);

    if (e.nlast > r.autre.nspec) {
        write(io, rep, "(/,5X,'Additional species:')");
        // These slots lie past nspec, which the conversion never reaches, so their amounts are
        // printed as typed.
        for (int i = r.autre.nspec + 1; i <= e.nlast; ++i)
            write(io, rep, "(6X,A8,3X,3(E11.5,4X))", s.spname[i], s.amt[i]);
    }
    analysed_solutes(r, out);
    return out;
}

bool gas_question(io::Io& io, Records& r) {
    // Reset before the question, so a no answer leaves no gas count from before.
    r.autre.npgas = 0;
    write(io, r.outpu.iuscr, "(/,5X,'Is there a gas analysis ?',/)");
    Text<1> ans;
    read(io, r.input.iukey, "(A1)", ans);
    return is_yes(ans);
}

void closing_message(io::Io& io, const Records& r) {
    write(io, r.outpu.iuscr, "(/,/,5X,'Okay... I have some results for you',/)");
}

}  // namespace halmor
