// One run of the program: the shared records, the working values of the
// driver and of the phases, the run-file parameters and the unit table.
// Every phase is a free function over this object.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "io/line_io.hpp"
#include "io/units.hpp"
#include "gas/gas_state.hpp"
#include "model/records.hpp"
#include "runfiles/parameters.hpp"

namespace halmor {

// Working values of the driver and of the catalogue and entry phases.
struct DriverState {
    int igas = 0;            // 1 gas calculations only, 0 gas after the aqueous report
    Text<1> ans;             // last yes/no answer
    double dens = 0.0;       // solution density handed to the conversion, kg/l
    int idens = 0;           // density option of the mg/l dialogue (2: from Cl-)
    int ist = 0;             // first prompted slot
    int nlast = 0;           // last slot of the analysis
    int indx = 0;            // first slot of the additional species
    Slots<int, 10> icor;     // slot indices of one correction pass
    Text<8> hkey;            // first 8 columns of a database line during the H+ search
};

struct Run {
    Run(std::istream& in, std::ostream& out, const std::filesystem::path& dir)
        : io(in, out, dir) {}

    Records rec;
    DriverState drv;
    GasState gas;
    FileParams par;
    io::Io io;
};

// True for a yes answer: a first character Y or y.
inline bool is_yes(const Text<1>& a) { return a.view()[0] == 'Y' || a.view()[0] == 'y'; }
// True for a no answer: a first character N or n.
inline bool is_no(const Text<1>& a) { return a.view()[0] == 'N' || a.view()[0] == 'n'; }

}  // namespace halmor
