#include <cmath>

#include "io/failure.hpp"
#include "app/run.hpp"
#include "runfiles/run_files.hpp"

namespace halmor {

void files(Run& run) {
    Records& r = run.rec;
    FileParams& p = run.par;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    // Taken from the analysis on every entry, not on every pass of the menu.
    p.derpar[5] = r.autre.tempc;
    p.plvpar[4] = r.autre.tempc;
    p.mtrys[1] = std::pow(10.0, -r.autre.ph);
    p.derpar[2] = r.autre.ph;
    p.plvpar[2] = r.autre.ph;

    do {
        do {
            write(run.io, scr,
                  "(/,/,5X,'Enter the appropriate number to create an input ','file for:',/,5X,"
                  "'DERANT-QVN (1) or PLUV-QVN (2), or to Quit (0)',/)");
            read(run.io, key, "(I1)", p.ifile);
        } while (p.ifile > 3);
        // A negative digit cannot come from (I1); anything below 1 is Quit.
        if (p.ifile <= 0) throw Stop{};

        p.igfile = false;
        if (r.autre.npgas > 0) {
            write(run.io, scr, "(/,/,5X,'Do you also want a file including the data with',' GAS ?',/)");
            read(run.io, key, "(A1)", p.ans);
            p.igfile = is_yes(p.ans);
        }

        write(run.io, scr, "(/,/,5X,'Do you want default values for MTRYS ?',/)");
        read(run.io, key, "(A1)", p.ans);
        if (is_no(p.ans)) {
            write(run.io, scr, "(/,/,5X,'Okay, then input MTRYS now ',/)");
            for (int j = 1; j <= r.autre.npres; ++j) {
                const int k = r.spec.ilist[j];
                write(run.io, scr, "(1X,I2,1X,A8)", k, r.spec.spname[k]);
                read_list(run.io, key, p.mtrys[k]);
            }
        }

        if (p.ifile == 2) {
            write(run.io, scr,
                  "(/,/,5X,'Enter fluid pressure (PFLUID), increment size ','(SINC), and run limit (SLIM)',/)");
            read_list(run.io, key, p.plvpar[3], p.plvpar[8], p.plvpar[9]);
            write_mixing_file(run, Variant::Plain);
            write(run.io, scr,
                  "(/,3X,'REMEMBER: Info for mixing options must be added',' to PLUVRUN file by editing',/,5X,"
                  "'(reactant composition, mixer fraction, ','mixer fluid temp, etc.)',/)");
            if (p.igfile) write_mixing_file(run, Variant::Gas);
        } else {
            write_equilibrium_file(run, Variant::Plain);
            write(run.io, scr,
                  "(/,3X,'REMEMBER: To force equilibration with any',' minerals,',/,5X,"
                  "'you must add that info to DERRUN file.',/)");
            if (p.igfile) write_equilibrium_file(run, Variant::Gas);
        }

        write(run.io, scr, "(A,A,/,A,A,/,A,/,/,A)", "   REMEMBER: If you'd like conditions other than",
              " liquid-vapor", "     saturation, parameter hiP:1", " must be reset to unity, and",
              "     PFLUID >= 1.0, < 6000.0 must be specified.",
              "     Other parameters may also be edited by hand.");
        write(run.io, scr, "(/,3X,'Do you want to create another file ?',/)");
        read(run.io, key, "(A1)", p.ans);
    } while (is_yes(p.ans));
}

}  // namespace halmor
