// The order of a run: every step, every branch and every end.
#include <cfenv>
#include <exception>
#include <new>

#include "run/run.hpp"
#include "aqueous/catalogue.hpp"
#include "aqueous/conversion.hpp"
#include "aqueous/entry.hpp"
#include "aqueous/report.hpp"
#include "gas/gas.hpp"
#include "io/line_io.hpp"
#include "io/text.hpp"
#include "runfiles/run_files.hpp"

namespace halmor {
namespace {

// A title line (of ten fields of 8 characters), trailing blanks dropped.
std::string title_line(const Conditions& c, int line) {
    std::string title;
    for (int k = 1; k <= 10; ++k) title += c.title[10 * (line - 1) + k].view();
    return std::string(io::trimmed_right(title));
}

// The gas phase; its report goes to the result when there was a gas.
GasResult gas_phase(Run& run, int igas) {
    GasReport reported;
    const GasResult result = cgas(run.io, run.rec, run.gas, igas, reported);
    if (result == GasResult::Done) run.result.gas = std::move(reported);
    return result;
}

// Returns at the plain stop of the run.
void dialogue(Run& run) {
    Records& r = run.rec;
    io::Io& io = run.io;
    io.connect_console(r.input.iukey, r.outpu.iuscr);
    io.open_old(r.input.iusto, kStoichiometryFile, io::Place::here());
    io.open_old(r.input.iudbf, kCatalogueFile, io::Place::here());
    io.open_unknown(r.outpu.iurep, "HALOUT.DAT", io::Place::here());
    write(io, r.outpu.iuscr, "(/,30X,A,/,/)", "Program HALMOR ");
    io.end_of_heading();  // the banner is shown once, also when the first answer is asked again

    if (catalogue(io, r) == Outcome::Stop) return;  // the database has no H+ line
    const bool gas_only = title_step(io, r);
    run.result.title[0] = title_line(r.autre, 1);
    run.result.title[1] = title_line(r.autre, 2);
    if (gas_only) {
        // Gas calculations only: the run ends with the gas phase, whether or
        // not GAS.STO held a gas.
        static_cast<void>(gas_phase(run, 1));
        return;
    }
    run.entry = analysis_step(io, r);
    specie(r, run.entry.dens);
    run.result.water = aqueous_report(io, r, run.entry);
    if (gas_question(io, r) && gas_phase(run, 0) == GasResult::NoGas) {
        // No gas to enter: the run files of the water analysis, then the end.
        run.result.files = files(io, r, run.par);
        return;
    }
    closing_message(io, r);
    run.result.files = files(io, r, run.par);
}

}  // namespace

io::IoOptions io_options(const RunOptions& options) {
    io::IoOptions o;
    o.write_through = options.write_through;
    o.discard_files = options.discard_files;
    o.new_files = options.new_files;
    if (options.catalogue) o.loaded.emplace_back(kCatalogueFile, options.catalogue);
    if (options.stoichiometry) o.loaded.emplace_back(kStoichiometryFile, options.stoichiometry);
    return o;
}

int run_dialogue(Run& run) {
    // IEEE double arithmetic with every exception masked: divisions by zero
    // give infinities or NaN and never end the run.
    std::fesetenv(FE_DFL_ENV);
    try {
        dialogue(run);
        run.io.end_of_run();
        return 0;
    } catch (const io::Failure& f) {
        run.failure = f.data();
    } catch (const std::bad_alloc&) {
        run.failure = io::Diagnostic{io::FailureKind::OutOfMemory, "not enough memory for the run", {}};
    } catch (const std::exception& e) {
        // A fault of the program: the run ends as after a failure, with what
        // was written kept.
        run.failure = io::Diagnostic{io::FailureKind::Fault, e.what(), {}};
    }
    run.io.salvage();
    run.console.error_line(io::diagnostic_line(*run.failure));
    return 2;
}

}  // namespace halmor
