// The five shared records of a run: unit numbers, the aqueous tables by
// species slot, the gas tables by gas slot, and the title and counters.
// A slot is an index 1..70 of the species tables; a gas slot 1..30.
#pragma once

#include "model/analysis_units.hpp"
#include "model/slots.hpp"

namespace halmor {

inline constexpr int kSlots = 70;     // component-species slots
inline constexpr int kGasSlots = 30;  // gas slots
inline constexpr int kTerms = 7;      // stoichiometric terms per gas
inline constexpr int kForms = 10;     // alternative forms of slots 5..7

using Name = Text<20>;

// Units for reading.
struct InputUnits {
    int iukey = 5;  // console input
    int iusto = 8;  // GAS.STO
    int iuspr = 9;  // spare, never used
    int iudbf = 7;  // KESTOBAN.QVN
};

// Units for writing.
struct OutputUnits {
    int iuder = 10;    // DERRUN.DAT
    int iuderg = 11;   // DERRUN.GAS
    int iurep = 3;     // HALOUT.DAT
    int iuscr = 6;     // console output
    int iupluv = 14;   // PLUVRUN.DAT
    int iupluvg = 15;  // PLUVRUN.GAS
};

// The aqueous species tables.
struct SpeciesTables {
    SpeciesTables();

    Slots<Name, kSlots + kForms> spname;  // 1..70 slots, 71..80 names of the alternative forms
    Slots<double, kSlots> amt;            // amount of each slot (unit changes as the run proceeds)
    Slots<double, kSlots> xmol;           // moles in the basis; slot 2 in kg of water
    Slots<double, kSlots> xmlt;           // molality, mol per kg of water
    Slots<double, kSlots> gfw;            // gram formula weight, g/mol
    // The factor of each unit answer by weight (ppm, ppt, per cent); 0 for the others.
    Slots<double, kWaterUnits.size()> ufac;
    Slots<double, kForms> wform;  // formula weights of the alternative forms, g/mol
    Slots<double, kSlots> zchg;   // ionic charge
    double wtkg = 0.0;            // weight of the basis, kg
    double wtpw = 0.0;            // wtkg per kg of water
    double wtkgg = 0.0;           // weight of the gas-recombined solution, kg
    Slots<int, kSlots> ilist;     // present slots, ascending; npres entries
};

// The gas tables.
struct GasTables {
    GasTables();

    Slots<double, kGasSlots> gpct;  // mole per cent of the dry gas (or moles as typed)
    Slots<double, kGasSlots> gwfr;  // weight fraction in the total gas
    Slots<double, kGasSlots> gmlt;  // mol per kg of H2O gas
    Slots<double, kGasSlots> gmol;  // moles in the gas basis (slot 1: H2O figure)
    Slots<double, kSlots> rmol;     // recombined amount of each slot; slot 2 in kg of water
    double gwtkg = 0.0;             // weight of the gas basis, kg
    Slots<double, kSlots> rmlt;     // recombined molality
    Slots<double, kGasSlots> gmw;   // molecular weight, g/mol
    Slots<Name, kGasSlots> gname;   // gas names
    // gcoef(j, m): coefficient of term m of gas slot j. Room for all 30 gas
    // slots, like gidx, so that every gas of a full table can have terms.
    Slots<Slots<double, kTerms>, kGasSlots> gcoef;
    Slots<Slots<int, kTerms>, kGasSlots> gidx;  // slot produced by term m of gas slot j
    Slots<int, kSlots> rlist;                   // slots present after recombination; npgas entries
};

// Title, measurement conditions and counters.
struct Conditions {
    Slots<Text<8>, 20> title;  // two lines of 80 characters: 1..10 and 11..20
    double ph = 0.0;
    double tempc = 0.0;  // deg. C
    int iunit = 0;       // 1 ppm, 2 ppt, 3 per cent, 4 moles (later the gas unit answer)
    int nspec = 0;       // highest catalogue slot
    int npres = 0;       // entries of ilist
    int npgas = 0;       // entries of rlist; 0: no recombined solution
};

struct Records {
    InputUnits input;
    OutputUnits outpu;
    SpeciesTables spec;
    GasTables gases;
    Conditions autre;
};

// The weight held for a tabulated single-precision weight: the float nearest
// to the written decimal, widened to double.
constexpr double widened(float f) { return static_cast<double>(f); }

}  // namespace halmor
