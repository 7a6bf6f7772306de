// One run of the program: the shared records, the working values the phases
// leave for each other, the run-file parameters and the unit table.
#pragma once

#include <optional>
#include <string>

#include "aqueous/entry.hpp"
#include "gas/gas_state.hpp"
#include "io/console.hpp"
#include "io/failure.hpp"
#include "io/units.hpp"
#include "model/records.hpp"
#include "run/result.hpp"
#include "runfiles/parameters.hpp"

namespace halmor {

// How a run meets its files, beyond its folders.
struct RunOptions {
    // Every record reaches the system before each console read; off for a
    // batch, whose sample folder counts only when complete.
    bool write_through = true;
    // The files written are new: created where no file of the name exists
    // (a batch's fresh sample folder), never through a link.
    bool new_files = false;
    // The data files loaded once for many runs (a batch); nullptr: opened.
    const io::LoadedFile* catalogue = nullptr;
    const io::LoadedFile* stoichiometry = nullptr;
    // The files the run writes go nowhere (a batch's --summary-only).
    bool discard_files = false;
};

// The line layer's options for a run's: the data files by the names the
// phases open them under.
io::IoOptions io_options(const RunOptions& options);

struct Run {
    explicit Run(io::Console& c, io::Folders folders = {}, const RunOptions& options = {})
        : console(c), io(c, folders, io_options(options)) {}

    io::Console& console;
    Records rec;
    EntryState entry;  // what the water entry leaves: density, last slot
    GasState gas;
    FileParams par;
    io::Io io;
    RunResult result;                       // what the run reported, as it went
    std::optional<io::Diagnostic> failure;  // what ended the run, when a failure did
};

// The whole dialogue once, from the opening of the files to its end. Returns
// the exit status: 0 for a plain stop, 2 for a run ended by a failure (its
// one diagnostic line on the console's error stream). The result holds what
// the run reported up to its end.
int run_dialogue(Run& run);

}  // namespace halmor
