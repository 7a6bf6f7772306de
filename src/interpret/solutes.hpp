// The plain input of every figure of the interpretation: the concentrations
// of a water, nothing of the dialogue.
#pragma once

#include <optional>

namespace halmor {

// Concentrations of the water as analysed, in mg/kg of solution; an empty
// value is a species that was not analysed.
struct SoluteMgKg {
    std::optional<double> na, k, ca, mg, sio2, cl, so4, hco3;
};

}  // namespace halmor
