/*
 * Constructors that fill the species and gas tables with their starting values: placeholder names,
 * the alternative forms' names and weights, unit factors and the first list entries.
 */
#include "model/records.hpp"

namespace halmor {

SpeciesTables::SpeciesTables() {
    for (int i = 1; i <= kSlots; ++i) spname[i] = "NONE";
    static constexpr const char* kFormNames[kForms] = {"CO3--", "HCO3-", "H2CO3", "CO2",  "C",
                                                       "HS-",   "H2S",   "S--",   "SiO2", "Si"};
    // The form weights are single-precision values widened to double.
    static constexpr float kFormWeights[kForms] = {60.01f,   61.02f,   62.03f,  44.01f,   12.01f,
                                                   33.0739f, 34.0819f, 32.066f, 60.0843f, 28.0855f};
    for (int k = 1; k <= kForms; ++k) {
        // Form k's name goes to slot 70+k, so the ten forms fill 71..80.
        spname[kSlots + k] = kFormNames[k - 1];
        wform[k] = widened(kFormWeights[k - 1]);
    }
    // Unit answers 1..5 give ppm 1000000, ppt 1000, per cent 100, moles and mg/l 0.
    for (int k = 1; k <= ufac.size(); ++k) ufac[k] = weight_factor(static_cast<WaterUnit>(k));
    ilist[1] = 1;
    ilist[2] = 2;
}

GasTables::GasTables() {
    for (int i = 1; i <= kGasSlots; ++i) gname[i] = "NONE";
    rlist[1] = 1;
    rlist[2] = 2;
}

}  // namespace halmor
