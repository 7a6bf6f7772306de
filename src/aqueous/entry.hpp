#pragma once

namespace halmor {
struct Run;

// The run title and the gas-only question; leaves the answer in run.drv.ans.
void title_step(Run& run);

// The water analysis: unit, density for mg/l, the prompted amounts with the
// form questions, additional species, the listing with corrections, pH and
// temperature.
void analysis_step(Run& run);

}  // namespace halmor
