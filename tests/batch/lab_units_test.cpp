// Laboratory units: each spelling found without regard to case, each value
// converted to the amount a person types, against the conversion worked out
// by hand from the unit's definition and the database's formula weights, and
// the dialogue unit a row of mixed units is typed in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "batch/lab_units.hpp"

namespace halmor::test {
namespace {

using batch::Basis;
using batch::CellUnit;
using batch::LabUnit;
using batch::Measure;
using batch::Measured;
using batch::RowDensity;
using batch::TypedSpecies;

const LabUnit& unit(std::string_view name) {
    const LabUnit* u = batch::lab_unit(name);
    if (!u) throw std::runtime_error("no unit " + std::string(name));
    return *u;
}

TEST(LabUnits, SpellingsFoundWithoutRegardToCase) {
    struct Case {
        std::string written;
        Measure measure;
        Basis basis;
        std::optional<WaterUnit> own;
    };
    const std::vector<Case> cases{
        {"mg/kg", Measure::Mass, Basis::Kilogram, WaterUnit::Ppm},
        {"MG/KG", Measure::Mass, Basis::Kilogram, WaterUnit::Ppm},
        {"ppm", Measure::Mass, Basis::Kilogram, WaterUnit::Ppm},
        {"\xC2\xB5g/kg", Measure::Mass, Basis::Kilogram, std::nullopt},  // micro sign
        {"\xCE\xBCg/Kg", Measure::Mass, Basis::Kilogram, std::nullopt},  // Greek mu
        {"ug/kg", Measure::Mass, Basis::Kilogram, std::nullopt},
        {"PPB", Measure::Mass, Basis::Kilogram, std::nullopt},
        {"g/kg", Measure::Mass, Basis::Kilogram, WaterUnit::Ppt},
        {"ppt", Measure::Mass, Basis::Kilogram, WaterUnit::Ppt},
        {"Percent", Measure::Mass, Basis::Kilogram, WaterUnit::Percent},
        {"%", Measure::Mass, Basis::Kilogram, WaterUnit::Percent},
        {"mg/l", Measure::Mass, Basis::Litre, WaterUnit::MgPerLitre},
        {"mg/L", Measure::Mass, Basis::Litre, WaterUnit::MgPerLitre},
        {"\xC2\xB5g/l", Measure::Mass, Basis::Litre, std::nullopt},
        {"UG/L", Measure::Mass, Basis::Litre, std::nullopt},
        {"mmol/kg", Measure::Mole, Basis::Kilogram, std::nullopt},
        {"mmol/L", Measure::Mole, Basis::Litre, std::nullopt},
        {"meq/kg", Measure::Equivalent, Basis::Kilogram, std::nullopt},
        {"MEQ/L", Measure::Equivalent, Basis::Litre, std::nullopt},
        {"moles", Measure::Moles, Basis::Sample, WaterUnit::Moles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const LabUnit& u = unit(c.written);
        EXPECT_EQ(u.measure, c.measure);
        EXPECT_EQ(u.basis, c.basis);
        EXPECT_EQ(u.own, c.own);
    }
    for (const char* no : {"mg", "mg/kgw", "mol/kg", "ppm ", "", "µg", "meq"})
        EXPECT_EQ(batch::lab_unit(no), nullptr) << no;
    EXPECT_EQ(batch::lab_unit_names().find("\xCE\xBC"), std::string::npos);  // µ listed once
    EXPECT_NE(batch::lab_unit_names().find("meq/L"), std::string::npos);
}

// Formula weights of the sample KESTOBAN.QVN and the dialogue's form weights.
constexpr TypedSpecies kNa{22.98977, 1.0};
constexpr TypedSpecies kCa{40.078, 2.0};
constexpr TypedSpecies kSO4{96.0626, -2.0};
constexpr TypedSpecies kNH4{18.03846, 1.0};
constexpr TypedSpecies kBOH3{61.83302, 0.0};
const TypedSpecies kHCO3Form{static_cast<double>(61.02f), -1.0};  // single precision, widened
constexpr TypedSpecies kOther{0.0, 0.0};                          // an additional species

TEST(LabUnits, ValuesBecomeTheAmountTyped) {
    const Measured boron{"B", 10.81, 1.0};
    const Measured nitrogen{"N", 14.007, 1.0};
    const Measured caco3{"CaCO3", 100.086, 2.0};
    struct Case {
        double v;
        std::string from;
        WaterUnit to;
        double density;
        TypedSpecies typed;
        std::optional<Measured> measured;
        double typed_amount;  // by hand
    };
    const std::vector<Case> cases{
        // By mass: the unit's own dialogue unit takes the value as it stands.
        {12.5, "mg/kg", WaterUnit::Ppm, 0.0, kNa, {}, 12.5},
        {12.5, "ppm", WaterUnit::Ppm, 0.0, kNa, {}, 12.5},
        {3.5, "g/kg", WaterUnit::Ppt, 0.0, kNa, {}, 3.5},
        {0.25, "%", WaterUnit::Percent, 0.0, kNa, {}, 0.25},
        {40.0, "mg/L", WaterUnit::MgPerLitre, 1.02, kNa, {}, 40.0},
        {0.0021, "moles", WaterUnit::Moles, 0.0, kNa, {}, 0.0021},
        // Mass units to ppm and mg/l: micrograms / 1000, grams x 1000, per cent x 10000.
        {28.0, "ug/kg", WaterUnit::Ppm, 0.0, kNa, {}, 28.0 / 1000.0},
        {7.0, "ppb", WaterUnit::Ppm, 0.0, kNa, {}, 0.007},
        {3.5, "g/kg", WaterUnit::Ppm, 0.0, kNa, {}, 3500.0},
        {0.25, "percent", WaterUnit::Ppm, 0.0, kNa, {}, 2500.0},
        {40.0, "\xC2\xB5g/L", WaterUnit::MgPerLitre, 0.0, kNa, {}, 0.04},
        // Per kilogram into mg/l: times the density; per litre into ppm: divided by it.
        {10.0, "mg/kg", WaterUnit::MgPerLitre, 1.02, kNa, {}, 10.0 * 1.02},
        {10.0, "mg/L", WaterUnit::Ppm, 1.02, kNa, {}, 10.0 / 1.02},
        {1620.0, "mg/kg", WaterUnit::Ppt, 0.0, kNa, {}, 1.62},
        // Moles of substance: mmol x formula weight; equivalents: meq / |charge| x weight.
        {2.0, "mmol/kg", WaterUnit::Ppm, 0.0, kNa, {}, 2.0 * 22.98977},
        {1.5, "mmol/L", WaterUnit::MgPerLitre, 1.0, kCa, {}, 1.5 * 40.078},
        {3.0, "meq/L", WaterUnit::MgPerLitre, 1.0, kCa, {}, 1.5 * 40.078},
        {1.2, "meq/kg", WaterUnit::Ppm, 0.0, kSO4, {}, 0.6 * 96.0626},
        {2.0, "meq/L", WaterUnit::MgPerLitre, 1.0, kHCO3Form, {}, 2.0 * static_cast<double>(61.02f)},
        // Element and conventional forms: B as B(OH)3, N as NH4+, CaCO3 as 2 HCO3-.
        {28.0, "mg/kg", WaterUnit::Ppm, 0.0, kBOH3, boron, 28.0 * (61.83302 / 10.81)},
        {35.0, "ug/kg", WaterUnit::Ppm, 0.0, kBOH3, boron, 0.035 * (61.83302 / 10.81)},
        {0.5, "g/kg", WaterUnit::Ppt, 0.0, kBOH3, boron, 0.5 * (61.83302 / 10.81)},
        {5.0, "mmol/kg", WaterUnit::Ppm, 0.0, kNH4, nitrogen, 5.0 * 18.03846},
        {100.0, "mg/L", WaterUnit::MgPerLitre, 1.0, kHCO3Form, caco3,
         100.0 * (2.0 * static_cast<double>(61.02f) / 100.086)},
        {1.0, "mmol/L", WaterUnit::MgPerLitre, 1.0, kHCO3Form, caco3, 2.0 * static_cast<double>(61.02f)},
        // Additional species by mass need no formula weight.
        {3.9, "ug/kg", WaterUnit::Ppm, 0.0, kOther, {}, 0.0039},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " " + c.from + " into " + std::string(name_of(c.to)));
        const auto got = batch::typed_amount(c.v, unit(c.from), c.to, c.density, c.typed, c.measured);
        ASSERT_TRUE(std::holds_alternative<double>(got)) << std::get<std::string>(got);
        EXPECT_EQ(std::get<double>(got), c.typed_amount);
    }
}

TEST(LabUnits, ValuesThatCannotBeTyped) {
    struct Case {
        std::string from;
        WaterUnit to;
        double density;
        TypedSpecies typed;
        std::string says;
    };
    const std::vector<Case> cases{
        {"meq/kg", WaterUnit::Ppm, 0.0, kBOH3, "no charge"},
        {"mmol/kg", WaterUnit::Ppm, 0.0, kOther, "formula weight"},
        {"meq/L", WaterUnit::MgPerLitre, 1.0, kOther, "formula weight"},
        {"mg/kg", WaterUnit::Moles, 0.0, kNa, "moles"},
        {"moles", WaterUnit::Ppm, 0.0, kNa, "moles"},
        {"mg/kg", WaterUnit::MgPerLitre, 0.0, kNa, "density"},
        {"mmol/L", WaterUnit::Ppm, 0.0, kNa, "density"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " into " + std::string(name_of(c.to)));
        const auto got = batch::typed_amount(1.0, unit(c.from), c.to, c.density, c.typed, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<std::string>(got));
        EXPECT_NE(std::get<std::string>(got).find(c.says), std::string::npos) << std::get<std::string>(got);
    }
}

TEST(LabUnits, TheDialogueUnitOfARow) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> cells;  // column, unit
        std::string row_unit;                                    // "" for none
        RowDensity density;
        std::optional<WaterUnit> unit;  // none: an error saying each of `says`
        std::vector<std::string> says;
    };
    const RowDensity none{};
    const RowDensity typed{true, false};
    const RowDensity chloride{true, true};
    const std::vector<Case> cases{
        // One unit the dialogue takes as it stands.
        {{{"Na+", "mg/kg"}, {"Cl-", "ppm"}}, "", none, WaterUnit::Ppm, {}},
        {{{"Na+", "g/kg"}}, "ppt", none, WaterUnit::Ppt, {}},
        {{{"Na+", "%"}, {"Cl-", "percent"}}, "", none, WaterUnit::Percent, {}},
        {{{"Na+", "mg/L"}}, "mg/kg", none, WaterUnit::MgPerLitre, {}},
        {{{"H2O", "moles"}}, "", none, WaterUnit::Moles, {}},
        // Mixed, or not the dialogue's own: ppm by the kilogram, mg/l by the litre.
        {{{"Na+", "g/kg"}, {"Cl-", "mg/kg"}}, "", none, WaterUnit::Ppm, {}},
        {{{"Na+", "ug/kg"}}, "", none, WaterUnit::Ppm, {}},
        {{{"Na+", "mmol/kg"}, {"Cl-", "meq/kg"}}, "", none, WaterUnit::Ppm, {}},
        {{{"Na+", "meq/L"}}, "", none, WaterUnit::MgPerLitre, {}},
        {{{"Na (mg/kg)", "mg/kg"}, {"SiO2 [mg/L]", "mg/L"}}, "", typed, WaterUnit::MgPerLitre, {}},
        // No cells: the row's unit.
        {{}, "ug/L", none, WaterUnit::MgPerLitre, {}},
        {{}, "mmol/kg", none, WaterUnit::Ppm, {}},
        {{}, "moles", none, WaterUnit::Moles, {}},
        {{}, "", none, std::nullopt, {"no unit"}},
        // Errors name the cells at odds.
        {{{"Na (mg/kg)", "mg/kg"}, {"SiO2 [mg/L]", "mg/L"}},
         "",
         none,
         std::nullopt,
         {"Na (mg/kg)", "SiO2 [mg/L]", "density"}},
        {{{"Na (mg/kg)", "mg/kg"}, {"SiO2 [mg/L]", "mg/L"}}, "", chloride, std::nullopt, {"not Cl"}},
        {{{"H2O", "moles"}, {"Na (mg/kg)", "mg/kg"}}, "", none, std::nullopt, {"column H2O", "column Na (mg/kg)"}},
    };
    for (const Case& c : cases) {
        std::vector<CellUnit> cells;
        std::string trace;
        for (const auto& [column, u] : c.cells) {
            cells.push_back({column, &unit(u)});
            trace += column + " ";
        }
        SCOPED_TRACE(trace + "/ " + c.row_unit);
        const auto got = batch::dialogue_unit(cells, c.row_unit.empty() ? nullptr : &unit(c.row_unit), c.density);
        if (c.unit) {
            ASSERT_TRUE(std::holds_alternative<WaterUnit>(got)) << std::get<std::string>(got);
            EXPECT_EQ(std::get<WaterUnit>(got), *c.unit);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(got));
        for (const std::string& s : c.says)
            EXPECT_NE(std::get<std::string>(got).find(s), std::string::npos) << std::get<std::string>(got);
    }
}

}  // namespace
}  // namespace halmor::test
