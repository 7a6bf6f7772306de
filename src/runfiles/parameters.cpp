#include "runfiles/parameters.hpp"

namespace halmor {

FileParams::FileParams() {
    // Defaults marked single are single-precision values widened to double.
    derpar[1] = widened(1.0e-12f);  // eprc
    derpar[7] = 1.0e-21;            // pr_min
    derpar[8] = 1.0;                // pfluid

    const int dint[11] = {0, 1, 0, 0, 70, 3, 0, 1, 0, 0, 0};
    for (int i = 1; i <= 11; ++i) derint[i] = dint[i - 1];

    plvpar[1] = widened(1.0e-12f);   // erpc
    plvpar[3] = 500.0;               // pfluid
    plvpar[14] = 90.0;               // totwat
    plvpar[18] = widened(1.0e-20f);  // suprnt

    const int pint[18] = {0, 3, 0, 1, 70, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 18; ++i) plvint[i] = pint[i - 1];

    mtrys[2] = 1.0;
    mtrys[3] = widened(1.0e-4f);
    for (int k = 4; k <= kSlots; ++k) mtrys[k] = widened(1.0e-7f);
}

}  // namespace halmor
