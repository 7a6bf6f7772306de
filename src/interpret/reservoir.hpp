// From a separated well discharge back to the reservoir: the steam fraction
// of the discharge at the separator, the concentration of a non-volatile
// solute in the total discharge, and the quartz temperature of that water.
// Pure functions over the steam tables: no state, no I/O.
//
// A discharge of specific enthalpy h_t that is separated at the pressure P_s
// leaves the steam fraction y = (h_t - h_l(P_s)) / (h_v(P_s) - h_l(P_s)),
// h_l and h_v the enthalpies of saturated liquid and vapour at P_s. A solute
// that stays in the water is concentrated by the steam that left it: its
// concentration in the total discharge (the reservoir water, when the
// discharge comes from liquid alone) is C_t = C_l (1 - y).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpret/solutes.hpp"
#include "interpret/steam_tables.hpp"

namespace halmor {

// Where the discharge was split into water and steam: a separator at a
// pressure, or a weirbox at the local boiling point.
struct Separator {
    double pressure_bar = 0.0;     // absolute
    double temperature_c = 0.0;    // the saturation temperature at that pressure
    double liquid_enthalpy = 0.0;  // h_l, kJ/kg
    double vapour_enthalpy = 0.0;  // h_v, kJ/kg
};

// The separator at a pressure in bar (absolute) or at a temperature in deg. C;
// the steam tables' fault when it lies outside them (below the triple point,
// at or above the critical point).
steam::Result<Separator> separator_at_pressure(double bar_abs);
steam::Result<Separator> separator_at_temperature(double celsius);

// y = (h_t - h_l) / (h_v - h_l) as it comes: below 0 for a discharge that is
// liquid at the separator, above 1 for one that is superheated steam.
double steam_fraction(const Separator& s, double discharge_enthalpy);

// The flags of the reservoir figures.
inline constexpr std::string_view kExcessEnthalpy = "excess enthalpy";
inline constexpr std::string_view kNoSteam = "no steam at the separator";

// The figures of the reservoir of one separated water.
struct Reservoir {
    Separator separator;
    std::optional<double> discharge_enthalpy;  // h_t as given; none: the discharge is taken as liquid alone
    // The steam fraction that scales the water, C_t = C_l (1 - y): from h_t,
    // or the liquid-only iteration's last; 0 when no steam separates. None
    // when it cannot be found (the reason says why).
    std::optional<double> steam_fraction;
    // Quartz (Fournier 1977, no steam loss) of the silica of the total
    // discharge; none when it cannot be worked out (the reason says why).
    std::optional<double> quartz_c;
    // Without h_t: the temperature tried at each step of the iteration and
    // the steam fraction at it (the last pair gave the figures).
    std::vector<double> iteration_t;
    std::vector<double> iteration_y;
    std::vector<std::string_view> flags;  // kExcessEnthalpy, kNoSteam
    std::string reason;                   // why a figure is empty; empty otherwise
};

// The reservoir of a water sampled at the separator, from its silica in
// mg/kg of solution. With h_t: y from it, flagged "excess enthalpy" when
// h_t is above h_l at the quartz temperature of the total discharge (steam
// or heat beyond the liquid's joined the discharge). Without h_t, the
// discharge is taken as liquid at the quartz temperature T, h_t = h_l(T):
// T is the fixed point of T = quartz(C_l (1 - y(T))), found from the quartz
// temperature of C_l and stopped when a step changes T by less than 0.01 C
// (each step along the secant of the last two, kept between the separation
// temperature and the quartz temperature of C_l, so that the steps are few
// and bounded however near the critical point the answer lies). A
// discharge that does not boil at the separator (y <= 0) is flagged "no
// steam at the separator" and taken with y = 0. An h_t at or above h_v
// gives no figures (the reason says so).
Reservoir reservoir(const Separator& separator, std::optional<double> discharge_enthalpy, const Solute& sio2);

// The most steps the liquid-only iteration takes before it gives up.
inline constexpr int kReservoirMaxSteps = 60;

}  // namespace halmor
