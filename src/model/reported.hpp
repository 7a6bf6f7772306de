// What the steps of a run reported, left as they print: plain values that
// later steps cannot change. The run gathers them into its result; the
// summary, the figures and the batch read them, never the records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/analysis_units.hpp"

namespace halmor {

// One row of a species table of the report.
struct ReportedRow {
    int slot = 0;
    std::string
        name;  // the species name of the row, trailing blanks dropped (the report prints its first 8 characters)
    double molality = 0.0;  // mol per kg of water
    double charge = 0.0;    // ionic charge
};

// Equivalents over rows, by the sign of the charge.
struct ChargeSums {
    double cations = 0.0;  // meq per kg of water: 1000 x sum of charge x molality, charge > 0
    double anions = 0.0;   // meq per kg of water: the same for charge < 0, as a positive figure
};

inline ChargeSums charge_sums(const std::vector<ReportedRow>& rows) {
    double positive = 0.0;
    double negative = 0.0;
    for (const ReportedRow& r : rows) {
        const double eq = r.charge * r.molality;
        if (r.charge > 0.0) positive += eq;
        if (r.charge < 0.0) negative -= eq;
    }
    return {1000.0 * positive, 1000.0 * negative};
}

// A component of the catalogue and its concentration in the water as
// analysed, in mg per kg of solution (0 when nothing was typed for it).
struct AnalysedSolute {
    int slot = 0;
    std::string name;  // the catalogue's name, trailing blanks dropped
    double mg_per_kg = 0.0;
};

// The aqueous report: the water as analysed and converted.
struct WaterReport {
    WaterUnit unit = WaterUnit::Ppm;
    double ph = 0.0;
    double tempc = 0.0;             // deg. C
    double density = 0.0;           // kg/l, 1 unless typed or worked out for mg/l
    std::vector<ReportedRow> rows;  // the table's rows in its order; H+ only where it was typed (moles)
    ChargeSums sums;                // over the rows
    // Every catalogue slot 1..nspec, then the carbonate component as HCO3
    // and the silica component as SiO2, whatever form they were typed in
    // (none when the catalogue does not reach slot 5 or 7).
    std::vector<AnalysedSolute> solutes;
    std::optional<double> carbonate_as_hco3;  // mg/kg of solution
    std::optional<double> silica_as_sio2;     // mg/kg of solution
};

// Whether the gas was added to the water or taken from it; None when gas
// calculations only were wanted.
enum class GasDirection { None = 0, Add = 1, Subtract = 2 };

// The gas report: its coupling with the water and the recombined rows.
struct GasReport {
    GasUnit unit = GasUnit::MolePercent;
    double gas_weight_fraction = 0.0;    // weight fraction of total gas in total discharge
    double h2o_mole_fraction = 0.0;      // mole fraction of H2O gas in total gas
    double multiplication_factor = 0.0;  // from the gas basis to the solution
    GasDirection direction = GasDirection::None;
    std::vector<ReportedRow> recombined;  // the water with the gas added or subtracted; empty for gas only
};

// A run file as it was written.
struct WrittenRunFile {
    std::string name;          // DERRUN.DAT, DERRUN.GAS, PLUVRUN.DAT or PLUVRUN.GAS
    bool gas_variant = false;  // the composition after the gas recombination
};

}  // namespace halmor
