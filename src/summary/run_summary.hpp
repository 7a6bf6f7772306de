// What one run leaves for the summary: the figures its report printed, the
// charge balance over them, the recombined molalities after a gas, and the
// geothermal figures of the water as analysed.
#pragma once

#include <string>
#include <string_view>

#include "interpret/geothermometers.hpp"
#include "run/run.hpp"
#include "summary/summary.hpp"

namespace halmor {

// How the run went and what it was, as the summary names them.
struct RunInfo {
    std::string sample;
    std::string status = "ok";  // "ok" or the diagnostic
    std::string unit;           // ppm, ppt, percent, moles, mg/l; empty when unknown
    bool water = true;          // a water analysis was converted (not gas only, not failed before)
    std::string warnings;       // warning lines of the run, if any
};

// The concentrations of the water as analysed in mg per kg of solution, from
// its converted moles: species found by their database names (Na+, K+, Ca++,
// Mg++, Cl-, SO4--), silica (slot 7) as SiO2 and carbonate (slot 5) as HCO3
// whatever form they were typed in.
SoluteMgKg solutes_of(const Run& run);

// The record of a sample that has no figures: its name, status and unit.
SampleRecord record_of(const RunInfo& info);

// The sample's record: status, unit, pH, temperature, density, every species
// row of the report's table with its molality, the charge balance, the
// recombined molalities after a gas, the geothermometers and the ternary
// coordinates (with their details in the JSON).
SampleRecord record_of(const Run& run, const RunInfo& info);

// What every sample's geothermal figures share, described once in the JSON:
// each geothermometer's name, equation, source and range of validity, and
// what the ternary columns hold.
void describe_geothermal_figures(Summary& summary);

// The unit of a finished run as the table writes it, from the records.
std::string unit_of(const Run& run);

}  // namespace halmor
