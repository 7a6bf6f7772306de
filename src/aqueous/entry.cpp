/*
 * Runs the keyboard dialogue that gathers the run title, the gas-only choice and the water
 * analysis, writing prompts to the screen unit and reading answers from the key unit named in the
 * records. analysis_step calls its helpers in a fixed order: the unit and density first, because
 * the prompted amounts depend on the unit (for the first slot) and on the density option; then the
 * additional species; then the review, which needs ist and nlast from the earlier steps; pH and
 * temperature last. Amounts land in r.spec.amt as typed, and the molar masses chosen by the form
 * questions go to r.spec.gfw.
 */
#include "aqueous/entry.hpp"

#include "io/line_io.hpp"
#include "model/answers.hpp"
#include "model/special_slots.hpp"

namespace halmor {

bool title_step(io::Io& io, Records& r) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;
    write(io, scr, "(/,/,/,5X,'Input title, two lines maximum',/)");
    read(io, key, "(10A8)", r.autre.title.range(1, 20));
    write(io, scr, "(/,/,/,5X,'Do you want gas calculations only ?',/)");
    Text<1> ans;
    read(io, key, "(A1)", ans);
    // Only this answer leaves the step; the title stays in r.autre.title for the report header.
    return is_yes(ans);
}

namespace {

constexpr io::Layout kCarbonateQuestion{"(5X,'Carbonates as: CO3(1), HCO3(2), H2CO3(3), ','CO2(4), C(5) ?')"};
constexpr io::Layout kSulfideQuestion{"(5X,'Sulfides as: HS(1), H2S(2), S(3) ?')"};
constexpr io::Layout kSilicaQuestion{"(5X,'Silica as: SiO2(1),Si(2) ?')"};

// Reads a form answer, asking again while it lies outside 1..highest.
int form_answer(io::Io& io, const Records& r, const io::Layout& question, int highest) {
    // Starts at 0 so that an answer that leaves k unset is outside the range and the question
    // comes again.
    int k = 0;
    do {
        write(io, r.outpu.iuscr, question);
        read_list(io, r.input.iukey, k);
    } while (k < 1 || k > highest);
    return k;
}

void unit_and_density(io::Io& io, Records& r, EntryState& e) {
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    // Every unit but mg/l keeps this density of 1 and leaves idens at 0.
    e.dens = 1.0;
    do {
        write(io, scr, "(/,/,/,5X,'Is the analysis in ppm(1), ppt(2), perct(3), ','moles(4), mg/l(5)')");
        read_list(io, key, r.autre.iunit);
    } while (r.autre.iunit < 1 || r.autre.iunit > 5);
    e.unit = static_cast<WaterUnit>(r.autre.iunit);

    if (r.autre.iunit != 5) return;
    e.idens = 1;
    // mg/l goes on as ppm with a density, while e.unit keeps the unit as typed for the report.
    r.autre.iunit = 1;
    write(io, scr,
          "(/,5X,'Analysis is in mg/l. ','You may input the fluid density (1)',/,7X,"
          "'or compute from Cl- if NaCl is the dominant',' solute (2)')");
    read_list(io, key, e.idens);
    // Option 2 leaves dens at 1 for now; prompted_amounts replaces it once the chloride amount is
    // read.
    if (e.idens == 2) return;
    write(io, scr, "(/,5X,'Input density of solution in g/cm3')");
    read_list(io, key, e.dens);
    // A zero answer counts as a density of 1, and then the mg/l = ppm note follows.
    if (e.dens == 0.0) e.dens = 1.0;
    if (e.dens == 1.0) write(io, scr, "(/,5X,'Density of 1 assumed, therefore mg/l = ppm',/)");
}

void prompted_amounts(io::Io& io, Records& r, EntryState& e) {
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    write(io, scr, "(/,5X,'Input analysis as prompted',/)");
    // The moles mode prompts from slot 1; every other unit starts at slot 3.
    e.ist = r.autre.iunit == 4 ? 1 : 3;
    for (int i = e.ist; i <= r.autre.nspec; ++i) {
        if (i == slot::kWater) write(io, scr, "(/,5X,' Input water in KILOGRAMS  !!')");
        write(io, scr, "(5X,A8)", s.spname[i]);
        read_list(io, key, s.amt[i]);
        if (e.idens == 2 && i == slot::kChloride) {
            // A straight line in the chloride amount: 100000 gives 1.1106 kg/l, and an absent
            // chloride leaves the density at 1.
            e.dens = 1.106E-6 * s.amt[slot::kChloride] + 1.0;
            write(io, scr, "(5X,'The density is ',F7.5,' kg/l',/,/)", e.dens);
        }
        // Form questions are asked only for a non-zero amount in a slot up to kSilica; every other
        // slot keeps its catalogue molar mass.
        if (s.amt[i] == 0.0 || i > slot::kSilica) continue;
        if (i == slot::kCarbonate) {
            // Each form answer picks the molar mass of that form from wform: carbonate answers
            // 1..5 use entries 1..5, sulfide answers 1..3 entries 6..8, silica answers 1..2
            // entries 9..10.
            s.gfw[i] = s.wform[form_answer(io, r, kCarbonateQuestion, 5)];
        } else if (i == slot::kSulfide) {
            s.gfw[i] = s.wform[5 + form_answer(io, r, kSulfideQuestion, 3)];
        } else if (i == slot::kSilica) {
            write(io, scr, "(3(A58,/),/,A58)", " Depending on the version of KESTOBAN, component species 7",
                  "   is expressed either as SiO2 or H4SiO4. Most fluid      ",
                  "   analyses express dissolved silica as either SiO2 or Si.",
                  "   Enter the amount of SiO2 or Si.                        ");
            s.gfw[i] = s.wform[8 + form_answer(io, r, kSilicaQuestion, 2)];
        }
    }
}

void additional_species(io::Io& io, Records& r, EntryState& e) {
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    if (r.autre.iunit == 4) {
        // No extra species in the moles mode, yet nlast is still set to kSlots.
        e.nlast = kSlots;
        return;
    }
    write(io, scr, "(/,5X,'Input other significant species (blank to end)')");
    e.nlast = kSlots;
    for (int i = r.autre.nspec + 1; i <= kSlots; ++i) {
        write(io, scr, "(/,5X,'Enter name')");
        read(io, key, "(A20)", s.spname[i]);
        if (s.spname[i].is_blank()) {
            // The first blank name ends the list, so nlast is the last slot that got a name; with
            // every slot filled it stays kSlots.
            e.nlast = i - 1;
            return;
        }
        write(io, scr, "(5X,'   Amount ?')");
        read_list(io, key, s.amt[i]);
    }
}

void review(io::Io& io, Records& r, const EntryState& e) {
    SpeciesTables& s = r.spec;
    const int scr = r.outpu.iuscr;
    const int key = r.input.iukey;

    for (;;) {
        write(io, scr, "(/)");
        // Two columns: row j shows slot ist+j-1 and slot ist+rows+j-1.
        const int n = e.nlast - e.ist + 1;
        // The left column takes the larger half: with ist 3 and nlast 9, n is 7 and rows is 4, so
        // row 4 shows slot 6 alone because slot 10 is past nlast.
        const int rows = n % 2 == 0 ? n / 2 : (n + 1) / 2;
        for (int j = 1; j <= rows; ++j) {
            const int left = e.ist + j - 1;
            const int right = e.ist + rows + j - 1;
            if (right <= e.nlast)
                write(io, scr, "(5X,2(I2,1X,A8,': ',E12.5,5X))", left, s.spname[left], s.amt[left], right,
                      s.spname[right], s.amt[right]);
            else
                write(io, scr, "(5X,2(I2,1X,A8,': ',E12.5,5X))", left, s.spname[left], s.amt[left]);
        }
        // Only a warning: the amounts stay as they are, and the listing repeats while the user
        // asks for corrections.
        if (s.amt[slot::kSulfide] != 0.0 && s.amt[slot::kOxygen] != 0.0)
            write(io, scr,
                  "(/,5X,'WARNING!!! You have entered amounts for sulfide ','and for aqueous oxygen.',/,5X,"
                  "'This will result in run failure.  ','Be sure to correct this problem.')");
        write(io, scr, "(/,5X,'Do you want to correct anything ?',/)");
        Text<1> ans;
        read(io, key, "(A1)", ans);
        if (!is_yes(ans)) return;

        Slots<int, 10> icor;
        write(io, scr, "(/,5X,'Enter indices of species to be corrected,',' slash to end')");
        read_list(io, key, icor.range(1, 10));
        for (int k = 1; k <= 10; ++k) {
            const int j = icor[k];
            // The first index below ist or above kSlots ends the corrections, so indices after it
            // are ignored.
            if (j < e.ist || j > kSlots) break;
            write(io, scr, "(/,/,5X,A8,' Old value:',E12.5,/,' Enter new valuE:',/)", s.spname[j], s.amt[j]);
            read_list(io, key, s.amt[j]);
        }
    }
}

}  // namespace

EntryState analysis_step(io::Io& io, Records& r) {
    EntryState e;
    unit_and_density(io, r, e);
    prompted_amounts(io, r, e);
    additional_species(io, r, e);
    review(io, r, e);
    write(io, r.outpu.iuscr, "(/,/,/,5X,'Input pH and temperature in deg. C.',/)");
    // Read last, after every correction, straight into the records.
    read_list(io, r.input.iukey, r.autre.ph, r.autre.tempc);
    return e;
}

}  // namespace halmor
