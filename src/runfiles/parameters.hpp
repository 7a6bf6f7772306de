// Control parameters of the two companion programs, with their defaults, and
// the trial molalities. Created once per run; changes stay for the whole run.
#pragma once

#include "model/records.hpp"

namespace halmor {

struct FileParams {
    FileParams();

    // Equilibrium file: eprc, pH, unact, alkaln, tempc, rm, pr_min, pfluid.
    Slots<double, 8> derpar;
    // l/v:0 hiP:1, nmtt, istep, chgbal, nloop, ichgbal, isunk, igeothrm, itref, neut, awatr.
    Slots<int, 11> derint;
    // Mixing file: erpc, pH, pfluid, temp, tempc, volbox-1, rhofresh, step increm,
    // step limit, total mixer, enth, senth, denth, totwat, solmin, rm, aqgrm, suprnt.
    Slots<double, 18> plvpar;
    // l/v:0 hiP:1, chgbal, ifrac, ipunc, nloop, istep, limsol, looc, ienth, itref,
    // ideal, ipsat, incrm, incrP, minsolv, neut, awatr, minchg.
    Slots<int, 18> plvint;
    // Trial molality of each slot.
    Slots<double, kSlots> mtrys;
};

}  // namespace halmor
