#include <cmath>
#include <string>
#include <string_view>

#include "io/failure.hpp"
#include "io/line_io.hpp"
#include "model/answers.hpp"
#include "runfiles/run_files.hpp"

namespace halmor {
namespace {

// The menu is read with (I1): its first column alone counts. When the answer
// is taken as something else than it says (3 acts as 1, 12 is 1, an empty
// answer or a blank first column is Quit), a warning names it; a comment
// after the digit, as answer files carry, draws none.
void name_menu_answer(io::Io& io, int ifile) {
    const std::string_view a = io.last_answer();
    const std::string_view first = a.substr(0, a.find_first_of(" \t"));
    if (ifile != 3 && first.size() == 1 && first[0] == static_cast<char>('0' + ifile)) return;
    const std::string where = " at answer line " + std::to_string(io.answer_line());
    const char* taken = ifile <= 0 ? "0 (Quit)" : ifile == 2 ? "2 (PLUV-QVN)" : "1 (DERANT-QVN)";
    if (ifile == 3)
        io.warn("the menu answer \"3\"" + where + " acts as " + taken);
    else if (a.find_first_not_of(" \t") == std::string_view::npos)
        io.warn("the empty menu answer" + where + " is taken as " + taken);
    else
        io.warn("the menu answer " + io::quoted_text(a) + where + " is taken as " + taken +
                ": the menu reads the first column only");
}

// The trial molalities: the defaults, or typed for each listed slot.
void trial_molalities(io::Io& io, const Records& r, FileParams& p) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    Text<1> ans;
    write(io, scr, "(/,/,5X,'Do you want default values for MTRYS ?',/)");
    read(io, key, "(A1)", ans);
    if (!is_no(ans)) return;
    write(io, scr, "(/,/,5X,'Okay, then input MTRYS now ',/)");
    for (int j = 1; j <= r.autre.npres; ++j) {
        const int k = r.spec.ilist[j];
        write(io, scr, "(1X,I2,1X,A8)", k, r.spec.spname[k]);
        read_list(io, key, p.mtrys[k]);
    }
}

// The file of the menu's choice (2: the mixing file, else the equilibrium
// file), its reminder, and its gas variant when wanted.
void write_chosen(io::Io& io, const Records& r, FileParams& p, int ifile, bool gas_variant,
                  std::vector<WrittenRunFile>& written) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    if (ifile == 2) {
        write(io, scr, "(/,/,5X,'Enter fluid pressure (PFLUID), increment size ','(SINC), and run limit (SLIM)',/)");
        read_list(io, key, p.plvpar[3], p.plvpar[8], p.plvpar[9]);
        written.push_back(write_mixing_file(io, r, p, Variant::Plain));
        write(io, scr,
              "(/,3X,'REMEMBER: Info for mixing options must be added',' to PLUVRUN file by editing',/,5X,"
              "'(reactant composition, mixer fraction, ','mixer fluid temp, etc.)',/)");
        if (gas_variant) written.push_back(write_mixing_file(io, r, p, Variant::Gas));
    } else {
        written.push_back(write_equilibrium_file(io, r, p, Variant::Plain));
        write(io, scr,
              "(/,3X,'REMEMBER: To force equilibration with any',' minerals,',/,5X,"
              "'you must add that info to DERRUN file.',/)");
        if (gas_variant) written.push_back(write_equilibrium_file(io, r, p, Variant::Gas));
    }
}

}  // namespace

std::vector<WrittenRunFile> files(io::Io& io, Records& r, FileParams& p) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    // Taken from the analysis on every entry, not on every pass of the menu.
    p.derpar[5] = r.autre.tempc;
    p.plvpar[4] = r.autre.tempc;
    p.mtrys[1] = std::pow(10.0, -r.autre.ph);
    p.derpar[2] = r.autre.ph;
    p.plvpar[2] = r.autre.ph;

    std::vector<WrittenRunFile> written;
    Text<1> ans;
    do {
        int ifile = 0;
        do {
            write(io, scr,
                  "(/,/,5X,'Enter the appropriate number to create an input ','file for:',/,5X,"
                  "'DERANT-QVN (1) or PLUV-QVN (2), or to Quit (0)',/)");
            read(io, key, "(I1)", ifile);
        } while (ifile > 3);
        name_menu_answer(io, ifile);
        // A negative digit cannot come from (I1); anything below 1 is Quit.
        if (ifile <= 0) return written;

        bool gas_variant = false;
        if (r.autre.npgas > 0) {
            write(io, scr, "(/,/,5X,'Do you also want a file including the data with',' GAS ?',/)");
            read(io, key, "(A1)", ans);
            gas_variant = is_yes(ans);
        }

        trial_molalities(io, r, p);
        write_chosen(io, r, p, ifile, gas_variant, written);

        write(io, scr, "(A,A,/,A,A,/,A,/,/,A)", "   REMEMBER: If you'd like conditions other than", " liquid-vapor",
              "     saturation, parameter hiP:1", " must be reset to unity, and",
              "     PFLUID >= 1.0, < 6000.0 must be specified.", "     Other parameters may also be edited by hand.");
        write(io, scr, "(/,3X,'Do you want to create another file ?',/)");
        read(io, key, "(A1)", ans);
    } while (is_yes(ans));
    return written;
}

}  // namespace halmor
