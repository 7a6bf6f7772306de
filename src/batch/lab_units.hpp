// The units laboratory sheets write concentrations in, and how a value in one
// of them becomes the amount a person types in the dialogue's unit. Pure
// arithmetic over the weights and charges the caller hands in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "model/analysis_units.hpp"

namespace halmor::batch {

// What a unit counts: a mass, an amount of substance, equivalents of charge,
// or the dialogue's own moles (the water in kilograms).
enum class Measure { Mass, Mole, Equivalent, Moles };
// What it counts it in: a kilogram of solution, a litre of solution, or the
// analysed quantity itself (the dialogue's moles).
enum class Basis { Kilogram, Litre, Sample };

struct LabUnit {
    std::string_view name;  // the spelling, as the summary names it
    Measure measure;
    Basis basis;
    // The value in mg (mass), mmol (mole) or meq (equivalent) per kg or per
    // litre is value * up / down: two exact factors, so that a division by
    // 1000 stays a correctly rounded division.
    double up = 1.0;
    double down = 1.0;
    // The dialogue's unit that takes the value as it stands, if any.
    std::optional<WaterUnit> own;
};

// The spellings a table may use, each with its unit; names match without
// regard to case (only ASCII letters are folded).
std::span<const LabUnit> lab_units();
// The unit spelled so, or nullptr.
const LabUnit* lab_unit(std::string_view name);
// The spellings for a message: "mg/kg, ppm, ...".
std::string lab_unit_names();

// The species (or the form of slots 5 to 7) that a typed amount stands for:
// the weight the dialogue divides it by and its charge. A weight of 0 is
// unknown (an additional species), which only mass units can do without.
struct TypedSpecies {
    double weight = 0.0;  // g/mol
    double charge = 0.0;
};

// What the laboratory reported when it is not the typed species itself: an
// element or a conventional form (B for B(OH)3, N for NH4+, CaCO3 for HCO3-),
// its weight and how many of the typed species one of it stands for.
struct Measured {
    std::string_view as;  // "B", "N", "CaCO3"
    double weight = 0.0;  // g/mol
    double per = 1.0;     // typed species per measured unit: 2 HCO3- per CaCO3
};

// The factor that turns a mass of what was measured into a mass of the typed
// species: per * typed weight / measured weight, in that order.
double mass_factor(const Measured& m, const TypedSpecies& typed);

// The amount to type in the dialogue's unit `to` for value v in unit `from`.
// Mass: v * up / down, times the mass factor of a measured form, times the
// density when a per-kilogram value goes into mg/l, then divided by 1000 for
// ppt or by 10000 for per cent; a value in the dialogue's own unit stays as
// it is. Moles of substance: mmol * per * weight, equivalents: meq / |charge|
// * weight, each giving mg. The density is the row's, in kg/l; 0 when the row
// gives none. An error says why the value cannot be typed in that unit.
std::variant<double, std::string> typed_amount(double v, const LabUnit& from, WaterUnit to, double density,
                                               const TypedSpecies& typed, const std::optional<Measured>& measured);

// A cell's unit, as the row's choice of the dialogue's unit needs it.
struct CellUnit {
    std::string column;  // the column's heading, for messages
    const LabUnit* unit = nullptr;
};

// The density a row gives: none, a number in g/cm3, or "from Cl-".
struct RowDensity {
    bool given = false;
    bool from_chloride = false;
};

// The dialogue's unit a row is typed in, from the units of the cells that
// hold a value (the row's own unit when none does): a single unit the
// dialogue takes as it stands (mg/kg and ppm are ppm, g/kg ppt, % per cent,
// mg/L mg/l, moles) is kept; otherwise per-litre units make it mg/l (a
// per-kilogram cell among them needs a density typed as a number), else ppm.
// Moles go with no other unit. An error names the cells at odds.
std::variant<WaterUnit, std::string> dialogue_unit(std::span<const CellUnit> cells, const LabUnit* row_unit,
                                                   const RowDensity& density);

}  // namespace halmor::batch
