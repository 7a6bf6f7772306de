#include "gas/gas.hpp"
#include "io/line_io.hpp"

namespace halmor {

GasResult cgas(io::Io& io, Records& r, GasState& st, int igas, GasReport& reported) {
    if (igas == 1) gas_title(io, r);
    component_basis(r);
    r.autre.npgas = 0;
    rdsto(io, r, st);
    if (st.ngas == 0) {
        write(io, r.outpu.iuscr, "(/,/,5X,A,A,/,/)", "WARNING:  gas data file is empty or ", "unassigned !");
        return GasResult::NoGas;
    }
    gasent(io, r, st);
    rptgas(io, r, st);
    reported.unit = r.autre.iunit == 1 ? GasUnit::MolePercent : GasUnit::Moles;
    reported.gas_weight_fraction = st.wfgas;
    reported.h2o_mole_fraction = st.xh2o;
    if (igas != 1) st.iadd = direction_question(io, r);
    gasmix(r, st, igas);
    reported.recombined = rptmix(io, r, st, igas);
    reported.direction = static_cast<GasDirection>(st.iadd);
    reported.multiplication_factor = st.fmult;
    return GasResult::Done;
}

int direction_question(io::Io& io, const Records& r) {
    int iadd = 0;
    do {
        write(io, r.outpu.iuscr,
              "(/,/,/,5X,'Do you want: (1) add the gas analysis',/,5X,"
              "'             (2) subtract the gas analysis (from aq.species)',/)");
        read_list(io, r.input.iukey, iadd);
    } while (iadd != 1 && iadd != 2);
    return iadd;
}

void gasmix(Records& r, GasState& st, int igas) {
    SpeciesTables& s = r.spec;
    GasTables& g = r.gases;
    const int nspec = r.autre.nspec;

    // Water to moles, and the H2O gas of the basis from kilograms to moles.
    const double wm = 1000.0 * s.xmol[2] / s.gfw[2];
    s.xmol[2] = wm;
    g.gmol[1] = 1000.0 * g.gmol[1] / s.gfw[2];

    // Each gas expanded into the slots its stoichiometry names.
    for (int i = 1; i <= st.ngas; ++i)
        for (int m = 1; m <= st.nsto[i]; ++m) {
            const int k = g.gidx[i][m];
            st.dmol[k] = st.dmol[k] + g.gmol[i] * g.gcoef[i][m];
        }

    st.fmult = 1.0;
    if (igas != 1) {
        int n = 0;
        if (st.iadd == 1) {
            // The water is the liquid part of the discharge.
            st.fmult = (s.wtkg * st.wfgas) / ((1.0 - st.wfgas) * g.gwtkg);
        } else if (nspec >= 1) {
            // The water is the whole discharge, of which wfgas is gas.
            st.fmult = (s.wtkg * st.wfgas) / g.gwtkg;
        }
        for (int k = 1; k <= nspec; ++k) {
            if (s.xmol[k] == 0.0 && st.dmol[k] == 0.0) continue;
            st.dmol[k] = st.fmult * st.dmol[k];
            g.rmol[k] = st.iadd == 1 ? s.xmol[k] + st.dmol[k] : s.xmol[k] - st.dmol[k];
            ++n;
            g.rlist[n] = k;
        }
        r.autre.npgas = n;

        s.xmol[2] = wm * s.gfw[2] * 0.001;  // water back to kilograms

        const double kw = s.gfw[2] * g.rmol[2] * 0.001;  // kg of water, rmol(2) still in moles
        double sum = 0.0;
        for (int k = 1; k <= nspec; ++k) {
            s.amt[k] = g.rmol[k] * s.gfw[k];  // grams
            g.rmlt[k] = g.rmol[k] * (1.0 / kw);
            sum += s.amt[k];
        }
        s.wtkgg = sum * 0.001;
        st.wtpwg = s.wtkgg / kw;
        g.rmlt[2] = 1.0;
        g.rmol[2] = kw;
        for (int k = 1; k <= nspec; ++k) s.amt[k] = (1000000.0 * s.amt[k]) * (1.0 / sum);
    }

    // Gases with an amount but no stoichiometry are left out of the amounts.
    st.nexcl = 0;
    for (int i = 1; i <= st.ngas; ++i)
        if (g.gpct[i] != 0.0 && st.nsto[i] == 0) st.gexcl[++st.nexcl] = g.gname[i];
}

}  // namespace halmor
