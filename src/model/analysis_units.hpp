// The units an analysis is typed in: the water's five, the gas's two. Each
// enumerator's value is the dialogue's answer for it; each name is how
// tables and summaries write it.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace halmor {

// The water analysis: by weight of solution (ppm, ppt, per cent), in moles
// with the water in kilograms, or in mg per litre of solution (converted as
// ppm with the solution's density).
enum class WaterUnit { Ppm = 1, Ppt = 2, Percent = 3, Moles = 4, MgPerLitre = 5 };

inline constexpr std::array<std::pair<std::string_view, WaterUnit>, 5> kWaterUnits{{
    {"ppm", WaterUnit::Ppm},
    {"ppt", WaterUnit::Ppt},
    {"percent", WaterUnit::Percent},
    {"moles", WaterUnit::Moles},
    {"mg/l", WaterUnit::MgPerLitre},
}};

// The factor of a unit by weight: an amount divided by it is the weight of
// the species per weight of solution (1000000 for ppm); 0 for the others.
constexpr double weight_factor(WaterUnit u) {
    switch (u) {
        case WaterUnit::Ppm: return 1000000.0;
        case WaterUnit::Ppt: return 1000.0;
        case WaterUnit::Percent: return 100.0;
        case WaterUnit::Moles:
        case WaterUnit::MgPerLitre: return 0.0;
    }
    return 0.0;
}

// The gas analysis: mole per cent of the dry gas, or moles with the H2O gas
// in kilograms. The dialogue takes any answer but 1 as moles.
enum class GasUnit { MolePercent = 1, Moles = 2 };

inline constexpr std::array<std::pair<std::string_view, GasUnit>, 2> kGasUnits{{
    {"molpct", GasUnit::MolePercent},
    {"moles", GasUnit::Moles},
}};

// The unit's name in its table.
template <class Unit, std::size_t N>
constexpr std::string_view unit_name(const std::array<std::pair<std::string_view, Unit>, N>& table, Unit u) {
    for (const auto& [name, unit] : table)
        if (unit == u) return name;
    return {};
}
constexpr std::string_view name_of(WaterUnit u) { return unit_name(kWaterUnits, u); }
constexpr std::string_view name_of(GasUnit u) { return unit_name(kGasUnits, u); }

// The dialogue's answer for the unit.
constexpr int answer_of(WaterUnit u) { return static_cast<int>(u); }
constexpr int answer_of(GasUnit u) { return static_cast<int>(u); }

}  // namespace halmor
