// Steam tables after the IAPWS Industrial Formulation 1997 (IF97): the
// saturation line (region 4), compressed and saturated liquid (region 1),
// vapour (region 2) and the dense fluid near the critical point (region 3),
// as far as a separated well discharge needs them: the saturation temperature
// of a separation pressure, and the enthalpies of the saturated liquid and
// vapour at a pressure or a temperature.
//
// Units: pressure in MPa (absolute) throughout, temperature in K, specific
// enthalpy in kJ/kg, density in kg/m3. The helpers below convert bar (absolute)
// and degrees Celsius. Pure functions over the standard library: no state.
//
// A value that the formulation cannot give (an input that is NaN, a state
// below the triple point, at or above the critical point, or outside the
// region of the equation asked for) comes back as a fault with a NaN value,
// never as a number.
#pragma once

#include <limits>
#include <string_view>

namespace halmor::steam {

inline constexpr double critical_temperature_k = 647.096;
inline constexpr double critical_pressure_mpa = 22.064;
inline constexpr double critical_density_kg_m3 = 322.0;
inline constexpr double triple_point_temperature_k = 273.16;
// The specific gas constant of water, kJ/(kg K).
inline constexpr double gas_constant_kj_kg_k = 0.461526;

// 1 bar = 0.1 MPa; the division keeps whole bars exact where 0.1 would not.
constexpr double mpa_from_bar(double bar_abs) noexcept { return bar_abs / 10.0; }
constexpr double bar_from_mpa(double mpa) noexcept { return mpa * 10.0; }
constexpr double kelvin_from_celsius(double celsius) noexcept { return celsius + 273.15; }
constexpr double celsius_from_kelvin(double kelvin) noexcept { return kelvin - 273.15; }

enum class Fault : unsigned char {
    none,
    not_a_number,         // an input is NaN
    below_triple_point,   // colder than 273.16 K, or below its saturation pressure
    near_critical_point,  // at or above the critical temperature or pressure, or so close to
                          // it that the saturated liquid and vapour are not found apart
    outside_region,       // a single-phase state outside the region of its equation
};

// A short phrase for a message ("below the triple point of water", ...).
std::string_view describe(Fault fault) noexcept;

template <class Value>
struct Result {
    Value value{};
    Fault fault = Fault::none;
    [[nodiscard]] bool ok() const noexcept { return fault == Fault::none; }
};

// The two saturated phases at one point of the saturation line.
struct Saturation {
    double temperature_k = std::numeric_limits<double>::quiet_NaN();
    double pressure_mpa = std::numeric_limits<double>::quiet_NaN();
    double liquid_enthalpy_kj_kg = std::numeric_limits<double>::quiet_NaN();
    double vapour_enthalpy_kj_kg = std::numeric_limits<double>::quiet_NaN();
};

// The saturation line, from the triple point (273.16 K) up to, not including,
// the critical point (647.096 K, 22.064 MPa).
Result<double> saturation_pressure_mpa(double temperature_k);
Result<double> saturation_temperature_k(double pressure_mpa);

// Both saturated phases at a temperature or at a pressure, over the same range.
// Up to 623.15 K the liquid is region 1's and the vapour region 2's; above,
// both are region 3's, at the densities where its pressure equals the
// saturation pressure.
Result<Saturation> saturation_at_temperature(double temperature_k);
Result<Saturation> saturation_at_pressure(double pressure_mpa);

// Region 1: liquid from 273.15 K to 623.15 K, from the saturation pressure
// (included) to 100 MPa.
Result<double> liquid_enthalpy_kj_kg(double temperature_k, double pressure_mpa);

// Region 2: vapour from 273.15 K to 1073.15 K, up to 100 MPa, up to the
// saturation pressure (included) to 623.15 K and up to the region 2/3
// boundary from there to 863.15 K.
Result<double> vapour_enthalpy_kj_kg(double temperature_k, double pressure_mpa);

// Region 3: the dense fluid at a density and temperature, from 623.15 K to
// 863.15 K, between the region 2/3 boundary and 100 MPa. States whose
// pressure would fall as the density rises (inside the two-phase dome) are
// refused; metastable ones are not.
struct DenseFluid {
    double pressure_mpa = std::numeric_limits<double>::quiet_NaN();
    double enthalpy_kj_kg = std::numeric_limits<double>::quiet_NaN();
};
Result<DenseFluid> dense_fluid(double density_kg_m3, double temperature_k);

}  // namespace halmor::steam
