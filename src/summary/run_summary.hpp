// What one run leaves for the summary, read from the run's result: the
// figures its report printed, the charge balance over them, the recombined
// molalities after a gas, the geothermal figures of the water as analysed,
// and, for a water sampled at a separator, those of the reservoir.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interpret/diagrams.hpp"
#include "interpret/geothermometers.hpp"
#include "interpret/reservoir.hpp"
#include "interpret/temperature_chart.hpp"
#include "interpret/ternary.hpp"
#include "io/failure.hpp"
#include "run/result.hpp"
#include "summary/summary.hpp"

namespace halmor {

// A component that the analysis did not give (a blank cell of a batch row,
// or a column the table lacks): its catalogue slot and name. A component
// typed as 0 is analysed and absent, never in this list.
struct Unanalysed {
    int slot = 0;
    std::string name;
    // Why it has no value: "not analysed", or "below detection (<0.01)" for
    // a value below detection typed as absent.
    std::string why = "not analysed";
};

// What a batch table's row tells beside its amounts, carried to the summary
// as it is: its metadata cells (as headed, as written, in table order), the
// units its amounts were given in ("mg/kg, mg/L"; the dialogue's unit they
// became is the run's), its amount cells below detection ("Mg (mg/kg):
// <0.01") and not analysed ("NH4-N (mg/kg)"), and its values that are
// possible but unlikely for a water.
struct TableNotes {
    std::vector<std::pair<std::string, std::string>> meta;
    std::string input_units;
    std::vector<std::string> below_detection;
    std::vector<std::string> not_analysed_cells;
    std::vector<std::string> warnings;
};

// How the run went and what it was, as the summary names them.
struct RunInfo {
    std::string sample;
    std::string status = "ok";  // "ok" or the diagnostic
    std::string unit;           // the unit a run without a water report was asked in; empty when unknown
    std::string warnings;       // warning lines of the run, if any
    std::vector<Unanalysed> not_analysed;
    // A water sampled where the discharge was separated: the separator, and
    // the discharge enthalpy when given; the reservoir figures follow.
    std::optional<Separator> separator;
    std::optional<double> discharge_enthalpy;  // kJ/kg
    // The slots of the components that leave with the steam (H+, H2O and
    // those of the gases); the others are scaled to the total discharge.
    std::vector<int> volatile_slots;
    TableNotes notes;  // what a batch row adds
};

// The status of a run ended by a failure: its diagnostic, as the error
// stream's line holds it after "halmor: ".
std::string status_of(const io::Diagnostic& failure);

// The concentrations of the water as analysed in mg per kg of solution:
// species found by their catalogue names (Na+, K+, Ca++, Mg++, Cl-, SO4--),
// silica as SiO2 and carbonate as HCO3 whatever form they were typed in; Na
// and Ca also as the molalities of the report's rows. A component in
// not_analysed is not analysed, not zero.
SoluteMgKg solutes_of(const WaterReport& water, const std::vector<Unanalysed>& not_analysed = {});

// The record of a sample that has no figures: its name, status and unit.
SampleRecord record_of(const RunInfo& info);

// The sample's record: status, the water's unit, pH, temperature, density,
// every species row of the report's table with its molality, the charge
// balance (also with H+ and OH- from the pH), the recombined molalities after
// a gas, the geothermometers with their flags, the maturity index, the
// ternary coordinates and the reservoir figures (with their details in the
// JSON). Without a water report, the record of the info alone.
SampleRecord record_of(const RunResult& result, const RunInfo& info);

// What every sample's figures share, described once in the JSON: each
// geothermometer's name, equation, source and range of validity, the rules
// of applicability and their flags, the maturity index, the reservoir
// figures and what the ternary columns hold.
void describe_geothermal_figures(Summary& summary);

// What the figures of --plot draw of one sample: its points on the two
// diagrams and its row of the temperature chart, each with the reason when
// it has none.
struct SampleFigures {
    DiagramPoint na_k_mg;
    DiagramPoint cl_so4_hco3;
    ChartRow temperatures;
};
SampleFigures figures_of(const RunResult& result, const RunInfo& info);
// A sample without figures, and why ("did not run").
SampleFigures figures_of(const std::string& sample, const std::string& why);

// The charge sums with H+ (10^-pH) and OH- (10^(pH - 14)) in mol/kgw added
// where the report's rows do not hold them (activity coefficients 1).
ChargeSums with_water_ions(const WaterReport& water);

}  // namespace halmor
