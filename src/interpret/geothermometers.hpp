// Solute geothermometers of one water, from its concentrations in mg/kg of
// solution, with what each figure says about itself: its range of validity
// and whether the water is one it applies to. Pure functions: no state, no
// I/O; the summary writers and the charts take the figures from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// What a geothermometer reads: the silica, or the cations.
enum class Thermometer { silica, cation };

// The flags a figure can carry; a figure with several has them all, in this
// order, joined by "; " (see flag_text).
inline constexpr std::string_view kOutsideRange = "outside range";
inline constexpr std::string_view kImmatureWater = "immature water";
inline constexpr std::string_view kCaRich = "Ca-rich: Na/K not applicable";
inline constexpr std::string_view kNoSteamLoss = "below 100 C: no steam can have left";
inline constexpr std::string_view kChalcedonyAboveQuartz = "chalcedony above quartz";

// One geothermometer applied to one water. Its texts are the program's own,
// made once: they outlive every figure.
struct Geothermometer {
    std::string_view id;        // stable snake_case key, usable as a CSV column name
    std::string_view name;      // human name
    std::string_view equation;  // the equation as text (log10, concentrations in mg/kg)
    std::string_view source;    // author and year
    std::string_view validity;  // the stated range of validity, as text
    double valid_from_c = 0.0;  // the same range in degrees C, ends included
    double valid_to_c = 0.0;
    Thermometer kind = Thermometer::silica;
    std::optional<double> t_celsius;      // empty when it cannot be computed
    std::string reason;                   // why t_celsius is empty; empty otherwise
    bool outside_range = false;           // computed, but outside [valid_from_c, valid_to_c]
    std::optional<double> beta;           // Na-K-Ca only: the beta of the result
    std::string form;                     // a thermometer of two forms: the one that gave the figure
    std::vector<std::string_view> flags;  // outside range first, then the rules of applicability
};

// The flags of a figure as one text: "" when it has none, else each flag in
// its order, joined by "; " ("outside range; chalcedony above quartz").
std::string flag_text(const Geothermometer& g);

// The seventeen geothermometers, always all of them and in this order: the
// seven first kept (quartz_no_steam_loss, quartz_max_steam_loss, chalcedony,
// na_k_fournier_1979, na_k_giggenbach_1988, k_mg_giggenbach_1988,
// na_k_ca_fournier_truesdell_1973), then quartz_fournier_potter_1982,
// amorphous_silica_fournier_1977, alpha_cristobalite_fournier_1977,
// beta_cristobalite_fournier_1977, quartz_arnorsson_1983,
// chalcedony_arnorsson_1983, na_k_arnorsson_1983, na_k_truesdell_1976,
// na_k_tonani_1980, na_k_nieva_1987. Each carries its flags: outside its
// range; the Na/K figures of an immature water (maturity index below 2.0)
// or of a Ca-rich one (sqrt(mCa)/mNa above 1, molal); the quartz figure for
// maximum steam loss below 100 C; a chalcedony figure above the quartz figure
// of the same source, on both.
std::vector<Geothermometer> geothermometers(const SoluteMgKg& w);
// Those of one kind alone, in the same order and with the same flags.
std::vector<Geothermometer> geothermometers(const SoluteMgKg& w, Thermometer kind);

// Fournier's (1977) quartz, no steam loss, of a silica concentration in
// mg/kg: the first of the seventeen, for the reservoir's iteration. None when
// the silica is not positive or lies beyond the equation.
std::optional<double> quartz_no_steam_loss_c(double sio2);

// Giggenbach's (1988) maturity index, 0.315 log10(K^2/Mg) - log10(K/Na),
// Na, K and Mg in mg/kg, and its class.
struct Maturity {
    std::optional<double> index;
    std::string reason;      // why index is empty
    std::string_view klass;  // "full equilibrium" (2.66 and above), "partial equilibration",
                             // "immature" (below 2.0); empty without an index
};
inline constexpr double kMaturityK2Mg = 0.315;        // the weight of log10(K^2/Mg)
inline constexpr double kMaturityImmature = 2.0;      // below: immature
inline constexpr double kMaturityEquilibrium = 2.66;  // at or above: full equilibrium
Maturity maturity(const SoluteMgKg& w);

// Whether a Na/K figure is not to be used by the rule of Fournier and
// Truesdell: sqrt(mCa)/mNa above 1 in molalities. None when the molalities
// are not known.
std::optional<bool> ca_rich(const SoluteMgKg& w);

}  // namespace halmor
