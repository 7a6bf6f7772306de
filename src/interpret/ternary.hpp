// Giggenbach's ternary coordinates of one water, from its concentrations in
// mg/kg of solution. Pure functions.
#pragma once

#include <optional>
#include <string>

#include "interpret/solutes.hpp"

namespace halmor {

// A point of a ternary diagram: three shares in percent summing to 100.
struct Ternary {
    double a = 0.0, b = 0.0, c = 0.0;
};

// Giggenbach's Na-K-Mg coordinates: Na/1000, K/100, sqrt(Mg), normalised to
// 100 %. Empty when an input is not analysed, missing, negative or not
// finite, or when the three sum to zero.
std::optional<Ternary> na_k_mg(const SoluteMgKg& w);

// Giggenbach's Cl-SO4-HCO3 coordinates: Cl, SO4, HCO3 in mg/kg, normalised to
// 100 %. Empty under the same conditions as na_k_mg.
std::optional<Ternary> cl_so4_hco3(const SoluteMgKg& w);

// Why a water has no point of that diagram ("Mg not analysed", "HCO3
// missing; SO4 is negative", "Na, K and Mg are all zero"); empty when it has one.
std::string na_k_mg_gap(const SoluteMgKg& w);
std::string cl_so4_hco3_gap(const SoluteMgKg& w);

}  // namespace halmor
