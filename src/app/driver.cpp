#include "app/driver.hpp"

#include <cfenv>
#include <exception>
#include <ostream>
#include <string>

#include "io/failure.hpp"
#include "app/run.hpp"
#include "aqueous/catalogue.hpp"
#include "aqueous/conversion.hpp"
#include "aqueous/entry.hpp"
#include "aqueous/report.hpp"
#include "gas/gas.hpp"
#include "runfiles/run_files.hpp"

namespace halmor {
namespace {

void dialogue(Run& run) {
    Records& r = run.rec;
    run.io.connect_console(r.input.iukey, r.outpu.iuscr);
    run.io.open_old(r.input.iusto, "GAS.STO", std::source_location::current());
    run.io.open_old(r.input.iudbf, "KESTOBAN.QVN", std::source_location::current());
    run.io.open_unknown(r.outpu.iurep, "HALOUT.DAT", std::source_location::current());
    write(run.io, r.outpu.iuscr, "(/,30X,A,/,/)", "Program HALMOR ");

    catalogue(run);
    title_step(run);
    run.drv.igas = 1;
    if (is_yes(run.drv.ans)) {
        cgas(run, run.drv.igas);
        throw Stop{};  // the gas-only phase ends the run itself
    }
    run.drv.igas = 0;
    analysis_step(run);
    specie(run, run.drv.dens);
    aqueous_report(run);
    if (gas_question(run)) cgas(run, run.drv.igas);
    closing_message(run);
    files(run);
}

}  // namespace

int run_halmor(std::istream& in, std::ostream& out, std::ostream& err, const std::filesystem::path& dir) {
    // IEEE double arithmetic with every exception masked: divisions by zero
    // give infinities or NaN and never end the run.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(FE_DFL_ENV);

    Run run(in, out, dir);
    int status = 0;
    try {
        try {
            dialogue(run);
        } catch (const Stop&) {
            // a plain stop: the files keep what was written
        }
        run.io.flush_files(std::source_location::current());
    } catch (const Failure& f) {
        run.io.close_all();
        err << f.diagnostic() << '\n';
        status = 2;
    } catch (const std::exception& e) {
        // A fault of the program itself: the files still keep what was
        // written, and the run ends with one diagnostic line all the same.
        run.io.close_all();
        std::string what = e.what();
        for (char& c : what)
            if (c == '\n' || c == '\r') c = ' ';
        err << "halmor: internal fault: " << what << '\n';
        status = 2;
    }
    run.io.close_all();
    out.flush();
    return status;
}

}  // namespace halmor
