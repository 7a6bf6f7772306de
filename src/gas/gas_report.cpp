/*
 * Writes the gas part of the report to the report unit: a title, the gas composition table, then
 * each gas's stoichiometry, the amounts it contributes to each species slot, and, unless the run
 * is gas-only, the water recombined with the gas. The functions only read values that cgas has
 * already filled in. rptgas uses what gasent left in GasState and the gas tables. rptmix must
 * follow gasmix, whose dmol, fmult, nexcl, rlist, rmol, rmlt and amt it prints. The rows of the
 * recombined table are also returned for the caller to keep.
 */
#include "gas/gas.hpp"
#include "io/line_io.hpp"

namespace halmor {

void gas_title(io::Io& io, const Records& r) {
    // Prints the 20 title slots, ten to a line as the format lays them out.
    write(io, r.outpu.iurep, "('1  ',10A8,/,3X,10A8)", r.autre.title.range(1, 20));
}

void rptgas(io::Io& io, const Records& r, const GasState& st) {
    const GasTables& g = r.gases;
    const int rep = r.outpu.iurep;
    write(io, rep,
          "('  ',65('+'),/,34X,'GASES',/,34X,'-----',/,10X,'Wt. fraction of gas in discharge:      ',F8.6,/,"
          "10X,'Mole fraction of H2O gas in total gas: ',F8.6)",
          st.wfgas, st.xh2o);
    write(io, rep,
          "(/,3X,' Gas         Mole  %   ','wt.fraction       Moles        Molality',/,2X,65('+'),/,13X,"
          "'(H2O excl.)',/)");
    // Gas slots are 1-based up to ngas; a gas whose weight fraction is exactly zero gets no row.
    for (int i = 1; i <= st.ngas; ++i)
        if (g.gwfr[i] != 0.0)
            write(io, rep, "(4X,A6,3X,F10.5,3X,3(E10.5,5X))", g.gname[i], g.gpct[i], g.gwfr[i], g.gmol[i], g.gmlt[i]);
    write(io, rep, "(/,4X,'Total weight in kilograms:',11X,2(F10.5,5X),/)", g.gwtkg, st.gwpw);
}

namespace {

// The water with the gas added or subtracted; returns its rows.
std::vector<ReportedRow> recombined_table(io::Io& io, const Records& r, const GasState& st) {
    const SpeciesTables& s = r.spec;
    const GasTables& g = r.gases;
    const int rep = r.outpu.iurep;

    if (st.iadd == 1)
        write(io, rep, "(/,/,18X,'Aqueous species with gases added',/,18X,32('-'))");
    else
        write(io, rep, "(/,/,18X,'Aqueous species with gases subtracted',/,18X,38('-'))");
    // A zero amount in slot 1 makes the table reflect only the gases, so the reader is told to add
    // the H+ moles from a separate run.
    if (s.xmol[1] == 0.0)
        write(io, rep,
              "(/,4X,'The total moles of hydrogen ion in the water is',' unknown.',/,4X,"
              "'The value given below reflects only the effects',' of the gases.',/,4X,"
              "'To be exact you need to get a value for H+',' ion by running derant',/,4X,"
              "'with ph given, and add or ','subtract the obtained value',/,4X,"
              "'to the one given below in',' the mole column')");
    write(io, rep, "(/,5X,'Species',3X,'     ppm     ',2X,'    moles      ',3X,'Molality',/,2X,65('+'),/,/)");
    std::vector<ReportedRow> rows;
    // Lists only the npgas slots gasmix put in rlist, in that order. Each returned row holds the
    // slot, its trimmed name, molality and charge.
    for (int n = 1; n <= r.autre.npgas; ++n) {
        const int k = g.rlist[n];
        write(io, rep, "(6X,A8,2X,3(E11.5,4X))", s.spname[k], s.amt[k], g.rmol[k], g.rmlt[k]);
        rows.push_back({k, std::string(s.spname[k].trimmed()), g.rmlt[k], s.zchg[k]});
    }
    write(io, rep, "(/,4X,'Total weight in kilograms: ',2(F11.6,4X))", s.wtkgg, st.wtpwg);
    write(io, rep, "(/,5X,'Water expressed in kilograms except in ppm column')");
    return rows;
}

}  // namespace

std::vector<ReportedRow> rptmix(io::Io& io, const Records& r, const GasState& st, int igas) {
    const SpeciesTables& s = r.spec;
    const GasTables& g = r.gases;
    const int rep = r.outpu.iurep;
    const int nspec = r.autre.nspec;

    write(io, rep, "('  Gas stochiometries:',/,2X,18('-'),/)");
    for (int i = 1; i <= st.ngas; ++i) {
        // Gases with zero moles are skipped entirely; those without stoichiometry still get a line
        // saying so.
        if (g.gmol[i] == 0.0) continue;
        if (st.nsto[i] == 0) {
            write(io, rep, "(2X,E10.5,1X,A8,':  No stoichiometry data for this gas')", g.gmol[i], g.gname[i]);
            continue;
        }
        io::Items terms;
        // Coefficient and species name alternate, one pair per term; the format has room for seven
        // pairs.
        for (int m = 1; m <= st.nsto[i]; ++m) terms.add(g.gcoef[i][m]).add(s.spname[g.gidx[i][m]]);
        write(io, rep, "(2X,E10.5,' moles ',A6,': ',F5.2,'*',1X,A6,6(' ',F5.2,'*',1X,A6))", g.gmol[i], g.gname[i],
              terms);
    }

    // In gas-only mode iadd is 0, so neither heading is written.
    if (st.iadd == 1)
        write(io, rep,
              "(/,/,2X,'Moles of species to be added to ',F10.5,' kg of',' solution',/,3X,"
              "'to obtain desired gas/water proportions')",
              s.wtkg);
    else if (st.iadd == 2)
        write(io, rep,
              "(/,/,2X,'Amounts of species to be removed from',F10.5,' kg','of solution',/,3X,"
              "'to obtain desired gas/water proportions')",
              s.wtkg);

    if (st.nexcl != 0)
        write(io, rep, "(/,2X,'Amounts exclude the following gases:',2X,7(A20,1X))", st.gexcl.range(1, st.nexcl));
    write(io, rep, "(/,2X,'Multiplication factor: ',E10.5,/)", st.fmult);

    // The contributions, with their charge balance and weight.
    double cb = 0.0;
    double wt = 0.0;
    for (int k = 1; k <= nspec; ++k) {
        if (st.dmol[k] == 0.0) continue;
        write(io, rep, "(10X,A8,': ',E12.6)", s.spname[k], st.dmol[k]);
        cb += s.zchg[k] * st.dmol[k];
        // gfw times moles is grams, so the total below is scaled by 0.001: 2 moles at 18.015 gives
        // 36.03 g, printed as 0.036030 kg.
        wt += s.gfw[k] * st.dmol[k];
    }
    write(io, rep, "(/,10X,'Charge balance on these amounts is: ',E14.8)", cb);
    write(io, rep, "(10X,'Total weight in kilograms is: ',F11.6)", 0.001 * wt);
    // Gas-only runs return no rows and print no recombined table.
    if (igas == 1) return {};  // gas only: no recombined composition
    return recombined_table(io, r, st);
}

}  // namespace halmor
