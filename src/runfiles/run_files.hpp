// The run files of the two companion programs and their dialogue.
#pragma once

#include "io/units.hpp"
#include <vector>

#include "model/records.hpp"
#include "model/reported.hpp"
#include "runfiles/parameters.hpp"

namespace halmor {

// Which species list a run file carries: the converted water analysis, or
// the composition after the gas recombination.
enum class Variant { Plain, Gas };

// The run-file dialogue: menu, gas variant, trial molalities, mixing values,
// the writers and the reminders, as many times as the user wants. Returns
// when no further file is wanted or at Quit; either way the run ends there.
// Returns the files written, in order (a file written twice is there twice).
std::vector<WrittenRunFile> files(io::Io& io, Records& r, FileParams& p);

// DERRUN.DAT or DERRUN.GAS: one complete set of lines. Returns what it wrote.
WrittenRunFile write_equilibrium_file(io::Io& io, const Records& r, const FileParams& p, Variant v);

// PLUVRUN.DAT or PLUVRUN.GAS: one complete set of lines. Returns what it wrote.
WrittenRunFile write_mixing_file(io::Io& io, const Records& r, const FileParams& p, Variant v);

}  // namespace halmor
