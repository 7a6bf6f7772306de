#include "gas/gas.hpp"
#include "io/line_io.hpp"
#include "model/answers.hpp"

namespace halmor {
namespace {

// All 30 gas slots in two columns of 15, then the mole-per-cent warning.
void listing(io::Io& io, const Records& r, const GasState& st) {
    const GasTables& g = r.gases;
    const int scr = r.outpu.iuscr;
    write(io, scr, "(/)");
    double sum = 0.0;
    for (int i = 2; i <= st.ngas; ++i) sum += g.gpct[i];
    for (int k = 1; k <= 15; ++k)
        write(io, scr, "(5X,2(I2,1X,A6,': ',E12.5,8X))", k, g.gname[k], g.gpct[k], k + 15, g.gname[k + 15],
              g.gpct[k + 15]);
    if (r.autre.iunit == 1 && sum != 100.0)
        write(io, scr, "(/,7X,'WARNING !!!  MOLE % DO NOT ADD TO A HUNDRED !!!',/,15X,'TOTAL= ',F10.4)", sum);
}

// Lists and takes corrections until the user wants none, a pass ends at an
// index that names no gas, or ten gases were corrected in one pass.
void review(io::Io& io, Records& r, const GasState& st) {
    GasTables& g = r.gases;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    for (;;) {
        listing(io, r, st);
        write(io, scr, "(/,5X,'Do you want to correct anything ?',/)");
        Text<1> ans;
        read(io, key, "(A1)", ans);
        if (!is_yes(ans)) return;
        Slots<int, 10> igcor;
        write(io, scr, "(/,5X,'Enter indices of gases to be corrected, slash to end')");
        read_list(io, key, igcor.range(1, 10));
        bool relist = false;
        for (int j = 1; j <= 10; ++j) {
            const int k = igcor[j];
            // An index of 0, below 0 or above the last gas ends the pass.
            if (k <= 0 || k > st.ngas) {
                relist = true;
                break;
            }
            write(io, scr, "(/,/,5X,A6,' Old value:',E12.5,/,5X,'Enter new value:')", g.gname[k], g.gpct[k]);
            read_list(io, key, g.gpct[k]);
        }
        if (!relist) return;  // ten corrections: straight on
    }
}

void coupling_figures(io::Io& io, Records& r, GasState& st) {
    GasTables& g = r.gases;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    static constexpr io::WriteLayout<io::Kind::Real, io::Kind::Real> kEntered =
        "(/,5X,'you entered:',F9.6,' and ',F9.6,/,5X,'do you want to change these values ?',/)";
    Text<1> ans;
    do {
        if (r.autre.iunit == 1) {
            write(io, scr,
                  "(/,/,5X,'Input weight fraction of total gas in total ','discharge and',/,11X,"
                  "'mole fraction of H2O gas in total gas',/)");
            read_list(io, key, st.wfgas, g.gmol[1]);
            write(io, scr, kEntered, st.wfgas, g.gmol[1]);
        } else {
            write(
                io, scr,
                "(/,/,/,5X,'Enter kilograms of H2O gas in analysis',/,5X,'and weight fraction of total gas in total ',"
                "'discharge',/)");
            read_list(io, key, g.gmol[1], st.wfgas);
            write(io, scr, kEntered, g.gmol[1], st.wfgas);
        }
        read(io, key, "(A1)", ans);
    } while (is_yes(ans));
}

// Mole per cent of the dry gas: the basis is 1 kilogram of total gas.
void normalise_mole_percent(GasTables& g, GasState& st) {
    const double t = 1.0 - g.gmol[1];  // mole fraction of the dry gas
    double s = 0.0;
    for (int i = 1; i <= st.ngas; ++i) {
        if (i != 1) g.gmol[i] = t * g.gpct[i] * 0.01;
        g.gwfr[i] = g.gmw[i] * g.gmol[i];
        s += g.gwfr[i];
    }
    if (st.ngas > 0) {
        const double rs = 1.0 / s;
        for (int i = 1; i <= st.ngas; ++i) {
            g.gwfr[i] = rs * g.gwfr[i];
            g.gmol[i] = g.gwfr[i] * 1000.0 / g.gmw[i];  // mol per kg of total gas
            if (g.gwfr[1] != 0.0) g.gmlt[i] = g.gmol[i] / g.gwfr[1];
        }
    }
    g.gwtkg = 1.0;
    if (g.gwfr[1] != 0.0) st.gwpw = 1.0 / g.gwfr[1];
    g.gmol[1] = g.gwfr[1];  // kg of H2O gas per kg of total gas
    g.gmlt[1] = 1.0;
    st.xh2o = 1.0 - t;
}

// Moles of each gas and kilograms of H2O gas: the basis is the sample.
void normalise_moles(GasTables& g, GasState& st, double water_gfw) {
    g.gmlt[1] = 1.0;
    double s = 1000.0 * g.gmol[1];  // grams of H2O gas
    double s2 = 0.0;                // moles of the other gases
    for (int i = 2; i <= st.ngas; ++i) {
        g.gmol[i] = g.gpct[i];
        if (g.gmol[1] != 0.0) g.gmlt[i] = g.gmol[i] / g.gmol[1];
        g.gwfr[i] = g.gmw[i] * g.gmol[i];  // grams
        s2 += g.gmol[i];
        s += g.gwfr[i];
    }
    g.gwtkg = 0.001 * s;
    if (g.gmol[1] != 0.0) st.gwpw = g.gwtkg / g.gmol[1];
    const double w1 = 1000.0 * g.gmol[1];
    g.gwfr[1] = w1;
    if (st.ngas > 0) {
        const double rs = 1.0 / s;
        const double rs2 = 1.0 / s2;
        for (int i = 1; i <= st.ngas; ++i) {
            g.gwfr[i] = rs * g.gwfr[i];
            g.gpct[i] = (100.0 * g.gmol[i]) * rs2;
        }
    }
    g.gpct[1] = 0.0;
    const double t = s2 / (w1 / water_gfw + s2);
    st.xh2o = 1.0 - t;
}

}  // namespace

void normalise_gas(Records& r, GasState& st) {
    if (r.autre.iunit == 1)
        normalise_mole_percent(r.gases, st);
    else
        normalise_moles(r.gases, st, r.spec.gfw[2]);
}

void gasent(io::Io& io, Records& r, GasState& st) {
    GasTables& g = r.gases;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    write(io, scr, "(/,/,/,5X,A,A,/,21X,/)", "Is the gas data in mole% (H2O gas excluded)", " (1) or in moles (2) ?");
    read_list(io, key, r.autre.iunit);
    write(io, scr, "(/,/,/,5X,'Enter data as it follows',/)");
    for (int i = 2; i <= st.ngas; ++i) {
        write(io, scr, "(/,/,/,5X,A6)", g.gname[i]);
        read_list(io, key, g.gpct[i]);
    }
    review(io, r, st);
    coupling_figures(io, r, st);
    normalise_gas(r, st);
}

}  // namespace halmor
