#include "aqueous/conversion.hpp"

namespace halmor {
namespace {

// ppm, ppt or per cent by weight (mg/l arrives as ppm with its density).
// The basis is the quantity of solution that weighs dens kilograms.
void by_weight(Records& r, double dens) {
    SpeciesTables& s = r.spec;
    const int nspec = r.autre.nspec;
    const double f = s.ufac[r.autre.iunit];

    double sum = 0.0;
    for (int i = 3; i <= nspec; ++i) sum += s.amt[i];
    const double kw = (dens * f - sum) / f;  // kilograms of water in the basis
    s.amt[2] = kw;

    int k = 3;
    for (int i = 3; i <= nspec; ++i) {
        const double x = s.amt[i];
        if (x == 0.0) continue;
        s.ilist[k] = i;
        s.xmol[i] = (x * 1000.0) / (s.gfw[i] * f);
        if (r.autre.iunit != 1) s.amt[i] = (x * 1000000.0) / f;
        s.xmlt[i] = s.xmol[i] / kw;
        ++k;
    }
    r.autre.npres = k - 1;
    s.wtkg = dens;
    s.wtpw = dens / kw;
    s.xmol[2] = kw;
    s.amt[2] = kw * 1000000.0;
    s.xmlt[2] = 1.0;
}

// Moles, slot 2 in kilograms of water: the basis is the analysed quantity.
void by_moles(Records& r) {
    SpeciesTables& s = r.spec;
    const int nspec = r.autre.nspec;

    double sum = 1000.0 * s.amt[2];  // grams of water
    int k = 1;
    for (int i = 1; i <= nspec; ++i) {
        const double x = s.amt[i];
        if (x == 0.0) continue;
        s.ilist[k] = i;
        s.xmol[i] = x;
        s.xmlt[i] = x / s.amt[2];
        if (i != 2) {
            s.amt[i] = x * s.gfw[i];  // grams
            sum += s.amt[i];
        }
        ++k;
    }
    s.wtkg = sum * 0.001;
    s.wtpw = s.wtkg / s.amt[2];
    s.amt[2] = 1000.0 * s.amt[2];  // grams of water
    r.autre.npres = k - 1;
    if (nspec >= 1) {
        const double rs = 1.0 / sum;
        for (int i = 1; i <= nspec; ++i) s.amt[i] = (1000000.0 * s.amt[i]) * rs;
    }
}

}  // namespace

void specie(Records& r, double dens) {
    if (r.autre.iunit <= 3)
        by_weight(r, dens);
    else
        by_moles(r);
}

}  // namespace halmor
