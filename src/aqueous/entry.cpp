#include "aqueous/entry.hpp"

#include "app/run.hpp"

namespace halmor {

void title_step(Run& run) {
    Records& r = run.rec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    write(run.io, scr, "(/,/,/,5X,'Input title, two lines maximum',/)");
    read(run.io, key, "(10A8)", r.autre.title.range(1, 20));
    write(run.io, scr, "(/,/,/,5X,'Do you want gas calculations only ?',/)");
    read(run.io, key, "(A1)", run.drv.ans);
}

namespace {

// Reads a form answer, asking again while it lies outside 1..highest.
int form_answer(Run& run, std::string_view question, int highest) {
    int k = 0;
    do {
        write(run.io, run.rec.outpu.iuscr, question);
        read_list(run.io, run.rec.input.iukey, k);
    } while (k < 1 || k > highest);
    return k;
}

void unit_and_density(Run& run) {
    Records& r = run.rec;
    DriverState& d = run.drv;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    d.dens = 1.0;
    do {
        write(run.io, scr, "(/,/,/,5X,'Is the analysis in ppm(1), ppt(2), perct(3), ','moles(4), mg/l(5)')");
        read_list(run.io, key, r.autre.iunit);
    } while (r.autre.iunit < 1 || r.autre.iunit > 5);

    if (r.autre.iunit != 5) return;
    d.idens = 1;
    r.autre.iunit = 1;
    write(run.io, scr,
          "(/,5X,'Analysis is in mg/l. ','You may input the fluid density (1)',/,7X,"
          "'or compute from Cl- if NaCl is the dominant',' solute (2)')");
    read_list(run.io, key, d.idens);
    if (d.idens == 2) return;
    write(run.io, scr, "(/,5X,'Input density of solution in g/cm3')");
    read_list(run.io, key, d.dens);
    if (d.dens == 0.0) d.dens = 1.0;
    if (d.dens == 1.0) write(run.io, scr, "(/,5X,'Density of 1 assumed, therefore mg/l = ppm',/)");
}

void prompted_amounts(Run& run) {
    Records& r = run.rec;
    DriverState& d = run.drv;
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    write(run.io, scr, "(/,5X,'Input analysis as prompted',/)");
    d.ist = r.autre.iunit == 4 ? 1 : 3;
    for (int i = d.ist; i <= r.autre.nspec; ++i) {
        if (i == 2) write(run.io, scr, "(/,5X,' Input water in KILOGRAMS  !!')");
        write(run.io, scr, "(5X,A8)", s.spname[i]);
        read_list(run.io, key, s.amt[i]);
        if (d.idens == 2 && i == 3) {
            d.dens = 1.106E-6 * s.amt[3] + 1.0;
            write(run.io, scr, "(5X,'The density is ',F7.5,' kg/l',/,/)", d.dens);
        }
        if (s.amt[i] == 0.0 || i > 7) continue;
        if (i == 5) {
            int k = form_answer(run, "(5X,'Carbonates as: CO3(1), HCO3(2), H2CO3(3), ','CO2(4), C(5) ?')", 5);
            s.gfw[5] = s.wform[k];
        } else if (i == 6) {
            int k = form_answer(run, "(5X,'Sulfides as: HS(1), H2S(2), S(3) ?')", 3);
            s.gfw[6] = s.wform[5 + k];
        } else if (i == 7) {
            write(run.io, scr, "(3(A58,/),/,A58)",
                  " Depending on the version of KESTOBAN, component species 7",
                  "   is expressed either as SiO2 or H4SiO4. Most fluid      ",
                  "   analyses express dissolved silica as either SiO2 or Si.",
                  "   Enter the amount of SiO2 or Si.                        ");
            int k = form_answer(run, "(5X,'Silica as: SiO2(1),Si(2) ?')", 2);
            s.gfw[7] = s.wform[8 + k];
        }
    }
}

void additional_species(Run& run) {
    Records& r = run.rec;
    DriverState& d = run.drv;
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    if (r.autre.iunit == 4) {
        d.nlast = kSlots;
        return;
    }
    write(run.io, scr, "(/,5X,'Input other significant species (blank to end)')");
    d.indx = r.autre.nspec + 1;
    d.nlast = kSlots;
    for (int i = d.indx; i <= kSlots; ++i) {
        write(run.io, scr, "(/,5X,'Enter name')");
        read(run.io, key, "(A20)", s.spname[i]);
        if (s.spname[i].is_blank()) {
            d.nlast = i - 1;
            return;
        }
        write(run.io, scr, "(5X,'   Amount ?')");
        read_list(run.io, key, s.amt[i]);
    }
}

void review(Run& run) {
    Records& r = run.rec;
    DriverState& d = run.drv;
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    for (;;) {
        write(run.io, scr, "(/)");
        // Two columns: row j shows slot ist+j-1 and slot ist+rows+j-1.
        const int n = d.nlast - d.ist + 1;
        const int rows = n % 2 == 0 ? n / 2 : (n + 1) / 2;
        for (int j = 1; j <= rows; ++j) {
            int left = d.ist + j - 1;
            int right = d.ist + rows + j - 1;
            if (right <= d.nlast)
                write(run.io, scr, "(5X,2(I2,1X,A8,': ',E12.5,5X))", left, s.spname[left], s.amt[left],
                      right, s.spname[right], s.amt[right]);
            else
                write(run.io, scr, "(5X,2(I2,1X,A8,': ',E12.5,5X))", left, s.spname[left], s.amt[left]);
        }
        if (s.amt[6] != 0.0 && s.amt[31] != 0.0)
            write(run.io, scr,
                  "(/,5X,'WARNING!!! You have entered amounts for sulfide ','and for aqueous oxygen.',/,5X,"
                  "'This will result in run failure.  ','Be sure to correct this problem.')");
        write(run.io, scr, "(/,5X,'Do you want to correct anything ?',/)");
        read(run.io, key, "(A1)", d.ans);
        if (!is_yes(d.ans)) return;

        d.icor.fill(0);
        write(run.io, scr, "(/,5X,'Enter indices of species to be corrected,',' slash to end')");
        read_list(run.io, key, d.icor.range(1, 10));
        for (int k = 1; k <= 10; ++k) {
            int j = d.icor[k];
            if (j < d.ist || j > kSlots) break;
            write(run.io, scr, "(/,/,5X,A8,' Old value:',E12.5,/,' Enter new valuE:',/)", s.spname[j], s.amt[j]);
            read_list(run.io, key, s.amt[j]);
        }
    }
}

}  // namespace

void analysis_step(Run& run) {
    Records& r = run.rec;
    unit_and_density(run);
    prompted_amounts(run);
    additional_species(run);
    review(run);
    write(run.io, r.outpu.iuscr, "(/,/,/,5X,'Input pH and temperature in deg. C.',/)");
    read_list(run.io, r.input.iukey, r.autre.ph, r.autre.tempc);
}

}  // namespace halmor
