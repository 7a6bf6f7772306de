#pragma once

namespace halmor {
struct Run;

// Which species list a run file carries: the converted water analysis, or
// the composition after the gas recombination.
enum class Variant { Plain, Gas };

// The run-file dialogue: menu, gas variant, trial molalities, mixing values,
// the writers and the reminders, as many times as the user wants. Returns
// when no further file is wanted; Quit ends the run.
void files(Run& run);

// DERRUN.DAT or DERRUN.GAS: one complete set of lines.
void write_equilibrium_file(Run& run, Variant v);

// PLUVRUN.DAT or PLUVRUN.GAS: one complete set of lines.
void write_mixing_file(Run& run, Variant v);

}  // namespace halmor
