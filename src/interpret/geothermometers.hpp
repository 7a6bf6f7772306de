// Solute geothermometers of one water, from its concentrations in mg/kg of
// solution. Pure functions: no state, no I/O; the summary writers take the
// figures from here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interpret/solutes.hpp"

namespace halmor {

inline constexpr double kZeroCelsius = 273.15;  // K

// The coefficients of t = a / (b -+ log10 X) - 273.15, t in deg. C.
struct Ratio {
    double a = 0.0;
    double b = 0.0;
};
// Giggenbach's (1988) Na/K: t = 1390 / (1.75 + log10(Na/K)) - 273.15, and
// K/Mg: t = 4410 / (14.0 - log10(K^2/Mg)) - 273.15, Na, K and Mg in mg/kg.
// The Na-K-Mg diagram draws its isotherms from them.
inline constexpr Ratio kNaKGiggenbachFit{1390.0, 1.75};
inline constexpr Ratio kKMgGiggenbachFit{4410.0, 14.0};

// A coefficient as an equation writes it: the shortest digits, with a decimal
// point (14.0, 1.75); the numerators are written as whole numbers (1390).
std::string with_point(double v);

// One geothermometer applied to one water.
struct Geothermometer {
    std::string id;             // stable snake_case key, usable as a CSV column name
    std::string name;           // human name
    std::string equation;       // the equation as text (log10, concentrations in mg/kg)
    std::string source;         // author and year
    std::string validity;       // the stated range of validity, as text
    double valid_from_c = 0.0;  // the same range in degrees C, ends included
    double valid_to_c = 0.0;
    std::optional<double> t_celsius;  // empty when it cannot be computed
    std::string reason;               // why t_celsius is empty; empty otherwise
    bool outside_range = false;       // computed, but outside [valid_from_c, valid_to_c]
    std::optional<double> beta;       // Na-K-Ca only: the beta of the result
};

// The seven geothermometers, always all of them and in this order:
// quartz_no_steam_loss, quartz_max_steam_loss, chalcedony, na_k_fournier_1979,
// na_k_giggenbach_1988, k_mg_giggenbach_1988, na_k_ca_fournier_truesdell_1973.
std::vector<Geothermometer> geothermometers(const SoluteMgKg& w);

}  // namespace halmor
