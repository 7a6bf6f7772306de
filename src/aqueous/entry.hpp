// The title step and the water analysis dialogue.
#pragma once

#include "io/units.hpp"
#include "model/analysis_units.hpp"
#include "model/records.hpp"

namespace halmor {

// What the analysis step leaves for the conversion and the report.
struct EntryState {
    WaterUnit unit = WaterUnit::Ppm;  // the unit the analysis was typed in
    double dens = 0.0;                // solution density handed to the conversion, kg/l
    int idens = 0;                    // density option of the mg/l dialogue (2: from Cl-)
    int ist = 0;                      // first prompted slot
    int nlast = 0;                    // last slot of the analysis (additional species included)
};

// The run title and the gas-only question: true when gas calculations only
// are wanted.
bool title_step(io::Io& io, Records& r);

// The water analysis: unit, density for mg/l, the prompted amounts with the
// form questions, additional species, the listing with corrections, pH and
// temperature.
EntryState analysis_step(io::Io& io, Records& r);

}  // namespace halmor
