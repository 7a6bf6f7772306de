// One run of the program: the shared records, the working values the phases
// leave for each other, the run-file parameters and the unit table.
#pragma once

#include <string>

#include "aqueous/entry.hpp"
#include "gas/gas_state.hpp"
#include "io/console.hpp"
#include "io/units.hpp"
#include "model/records.hpp"
#include "run/result.hpp"
#include "runfiles/parameters.hpp"

namespace halmor {

struct Run {
    explicit Run(io::Console& c, io::Folders folders = {}, io::IoOptions options = {})
        : console(c), io(c, folders, options) {}

    io::Console& console;
    Records rec;
    EntryState entry;  // what the water entry leaves: density, last slot
    GasState gas;
    FileParams par;
    io::Io io;
    RunResult result;  // what the run reported, as it went
    std::string diagnostic;  // the diagnostic of a run ended by a failure, without "halmor: "
};

// The whole dialogue once, from the opening of the files to its end. Returns
// the exit status: 0 for a plain stop, 2 for a run ended by a failure (its
// one diagnostic line on the console's error stream). The result holds what
// the run reported up to its end.
int run_dialogue(Run& run);

}  // namespace halmor
