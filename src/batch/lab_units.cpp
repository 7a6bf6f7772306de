/*
 * Converts laboratory amounts into the unit the dialogue types. kUnits gives each laboratory unit
 * its measure, its basis, its scale as up and down factors, and the dialogue unit it equals, if
 * any; lab_unit finds one by name in any case. typed_amount passes a value in the target's own
 * unit straight through, times the mass factor for a measured form. Otherwise it goes through mg
 * per kilogram or litre, crosses bases with the row's density, then rescales to ppt or percent.
 * dialogue_unit chooses a row's target unit from its cells' units and refuses combinations that
 * cannot be converted.
 */
#include "batch/lab_units.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "batch/words.hpp"

namespace halmor::batch {
namespace {

using enum Measure;
using Basis::Kilogram;
using Basis::Litre;

// µ is written with the micro sign (U+00B5) or the Greek letter mu (U+03BC).
constexpr std::array<LabUnit, 19> kUnits{{
    {"mg/kg", Mass, Kilogram, 1.0, 1.0, WaterUnit::Ppm},
    {"ppm", Mass, Kilogram, 1.0, 1.0, WaterUnit::Ppm},
    {"\u00B5g/kg", Mass, Kilogram, 1.0, 1000.0, std::nullopt},
    {"\u03BCg/kg", Mass, Kilogram, 1.0, 1000.0, std::nullopt},
    {"ug/kg", Mass, Kilogram, 1.0, 1000.0, std::nullopt},
    {"ppb", Mass, Kilogram, 1.0, 1000.0, std::nullopt},
    {"g/kg", Mass, Kilogram, 1000.0, 1.0, WaterUnit::Ppt},
    {"ppt", Mass, Kilogram, 1000.0, 1.0, WaterUnit::Ppt},
    {"percent", Mass, Kilogram, 10000.0, 1.0, WaterUnit::Percent},
    {"%", Mass, Kilogram, 10000.0, 1.0, WaterUnit::Percent},
    {"mg/L", Mass, Litre, 1.0, 1.0, WaterUnit::MgPerLitre},
    {"\u00B5g/L", Mass, Litre, 1.0, 1000.0, std::nullopt},
    {"\u03BCg/L", Mass, Litre, 1.0, 1000.0, std::nullopt},
    {"ug/L", Mass, Litre, 1.0, 1000.0, std::nullopt},
    {"mmol/kg", Mole, Kilogram, 1.0, 1.0, std::nullopt},
    {"mmol/L", Mole, Litre, 1.0, 1.0, std::nullopt},
    {"meq/kg", Equivalent, Kilogram, 1.0, 1.0, std::nullopt},
    {"meq/L", Equivalent, Litre, 1.0, 1.0, std::nullopt},
    {"moles", Moles, Basis::Sample, 1.0, 1.0, WaterUnit::Moles},
}};
// The value in mg, mmol or meq per kilogram or litre.
double scaled(double v, const LabUnit& u) {
    // Factors of 1.0 are skipped, which leaves such values exactly as given.
    if (u.up != 1.0) v *= u.up;
    if (u.down != 1.0) v /= u.down;
    return v;
}

// mg per kg or per litre of the typed species, from the unit's own measure.
std::variant<double, std::string> milligrams(double v, const LabUnit& from, const TypedSpecies& typed,
                                             const std::optional<Measured>& measured) {
    // A mole value becomes mg as mmol times the formula weight in g/mol. An equivalent is first
    // divided by the charge's size: 3 meq/L of a -2 species of weight 60 is 1.5 mmol/L, or 90
    // mg/L.
    switch (from.measure) {
        case Mass: {
            double mg = scaled(v, from);
            if (measured) mg *= mass_factor(*measured, typed);
            return mg;
        }
        case Mole: {
            // A weight of 0 or less means the species has none.
            if (typed.weight <= 0.0)
                return std::string("a value in ") + std::string(from.name) +
                       " needs a formula weight, and an additional species has none: give it by mass";
            double mmol = scaled(v, from);
            // A measured form scales the millimoles by its per: alkalinity in mmol/L as CaCO3
            // gives twice that many mmol/L of HCO3.
            if (measured) mmol *= measured->per;
            return mmol * typed.weight;
        }
        case Equivalent: {
            if (typed.weight <= 0.0)
                return std::string("a value in ") + std::string(from.name) +
                       " needs a formula weight, and an additional species has none: give it by mass";
            if (typed.charge == 0.0)
                return std::string("a value in ") + std::string(from.name) +
                       " needs a charged species, and this one has no charge";
            return scaled(v, from) / std::fabs(typed.charge) * typed.weight;
        }
        // Moles cannot become milligrams, so this case falls through to the error after the
        // switch.
        case Moles: break;
    }
    return std::string("moles go with no other unit");
}

}  // namespace

std::span<const LabUnit> lab_units() { return kUnits; }

// Returns the first entry in table order whose name matches regardless of case, or nullptr.
const LabUnit* lab_unit(std::string_view name) {
    for (const LabUnit& u : kUnits)
        if (same_ignoring_case(u.name, name)) return &u;
    return nullptr;
}

std::string lab_unit_names() {
    std::string out;
    for (const LabUnit& u : kUnits)
        if (!u.name.starts_with("\u03BC")) out += (out.empty() ? "" : ", ") + std::string(u.name);  // µ once
    return out;
}

// Species per measured unit times the species' weight over the measured weight. Alkalinity as
// CaCO3 into HCO3 is 2 x 61.017 / 100.086, about 1.219.
double mass_factor(const Measured& m, const TypedSpecies& typed) { return m.per * typed.weight / m.weight; }

std::variant<double, std::string> typed_amount(double v, const LabUnit& from, WaterUnit to, double density,
                                               const TypedSpecies& typed, const std::optional<Measured>& measured) {
    // Moles convert only to moles, in either direction.
    if ((from.measure == Moles) != (to == WaterUnit::Moles)) return std::string("moles go with no other unit");
    // The laboratory unit is the target's own, so only a measured form's factor applies.
    if (from.own == to) return measured ? v * mass_factor(*measured, typed) : v;

    const std::variant<double, std::string> mg = milligrams(v, from, typed, measured);
    if (const std::string* why = std::get_if<std::string>(&mg)) return *why;
    double x = std::get<double>(mg);
    const bool per_litre = to == WaterUnit::MgPerLitre;
    // Changing basis uses the density in g/cm3, numerically kg per litre: 100 mg/kg at 1.2 is 120
    // mg/L, and 120 mg/L back is 100 mg/kg.
    if (per_litre != (from.basis == Litre)) {
        if (density <= 0.0)
            return std::string("a value per ") + (per_litre ? "kilogram" : "litre") + " typed per " +
                   (per_litre ? "litre" : "kilogram") + " needs the row's density";
        x = per_litre ? x * density : x / density;
    }
    // Mg per kilogram becomes ppt divided by 1000, or percent divided by 10000.
    if (to == WaterUnit::Ppt) x /= 1000.0;
    if (to == WaterUnit::Percent) x /= 10000.0;
    return x;
}

namespace {

std::string described(const CellUnit& c) { return "column " + c.column + " (" + std::string(c.unit->name) + ")"; }

}  // namespace

std::variant<WaterUnit, std::string> dialogue_unit(std::span<const CellUnit> cells, const LabUnit* row_unit,
                                                   const RowDensity& density) {
    // With no amount cells, the row's unit decides: its own unit, else mg/L for a litre basis,
    // else ppm.
    if (cells.empty()) {
        if (!row_unit) return std::string("no unit");
        if (row_unit->own) return *row_unit->own;
        return row_unit->basis == Litre ? WaterUnit::MgPerLitre : WaterUnit::Ppm;
    }
    const std::optional<WaterUnit> first = cells.front().unit->own;
    // Cells all sharing one own unit are typed in it, with no conversion needed.
    if (first && std::all_of(cells.begin(), cells.end(), [&](const CellUnit& c) { return c.unit->own == first; }))
        return *first;

    const auto find = [&](Basis b) {
        return std::find_if(cells.begin(), cells.end(), [&](const CellUnit& c) { return c.unit->basis == b; });
    };
    const auto moles = find(Basis::Sample);
    if (moles != cells.end()) {
        // Some cell must have another basis: had every cell been in moles, all would share that
        // own unit and have returned above.
        const auto other =
            std::find_if(cells.begin(), cells.end(), [](const CellUnit& c) { return c.unit->basis != Basis::Sample; });
        return "moles go with no other unit: " + described(*moles) + " and " + described(*other);
    }
    const auto litre = find(Litre);
    // Every cell is per kilogram here, so the row is typed in ppm.
    if (litre == cells.end()) return WaterUnit::Ppm;
    const auto kilogram = find(Kilogram);
    // A row mixing kilogram and litre cells is typed in mg/L and needs a density given directly,
    // not derived from chloride. Litre cells alone need none.
    if (kilogram != cells.end() && (!density.given || density.from_chloride))
        return described(*kilogram) + " is per kilogram of solution and " + described(*litre) +
               " per litre: a row with both is typed in mg/l and needs its density in g/cm3" +
               (density.from_chloride ? " (not Cl)" : "");
    return WaterUnit::MgPerLitre;
}

}  // namespace halmor::batch
