// What one run leaves for the summary, read from the run's result: the
// figures its report printed, the charge balance over them, the recombined
// molalities after a gas, and the geothermal figures of the water as analysed.
#pragma once

#include <string>

#include "interpret/geothermometers.hpp"
#include "interpret/ternary.hpp"
#include "io/failure.hpp"
#include "run/result.hpp"
#include "summary/summary.hpp"

namespace halmor {

// How the run went and what it was, as the summary names them.
struct RunInfo {
    std::string sample;
    std::string status = "ok";  // "ok" or the diagnostic
    std::string unit;           // the unit a run without a water report was asked in; empty when unknown
    std::string warnings;       // warning lines of the run, if any
};

// The status of a run ended by a failure: its diagnostic, as the error
// stream's line holds it after "halmor: ".
std::string status_of(const io::Diagnostic& failure);

// The concentrations of the water as analysed in mg per kg of solution:
// species found by their catalogue names (Na+, K+, Ca++, Mg++, Cl-, SO4--),
// silica as SiO2 and carbonate as HCO3 whatever form they were typed in.
SoluteMgKg solutes_of(const WaterReport& water);

// The record of a sample that has no figures: its name, status and unit.
SampleRecord record_of(const RunInfo& info);

// The sample's record: status, the water's unit, pH, temperature, density,
// every species row of the report's table with its molality, the charge
// balance, the recombined molalities after a gas, the geothermometers and
// the ternary coordinates (with their details in the JSON). Without a water
// report, the record of the info alone.
SampleRecord record_of(const RunResult& result, const RunInfo& info);

// What every sample's geothermal figures share, described once in the JSON:
// each geothermometer's name, equation, source and range of validity, and
// what the ternary columns hold.
void describe_geothermal_figures(Summary& summary);

}  // namespace halmor
