// Working values of the gas phase, held in the run beside the records.
#pragma once

#include "model/records.hpp"

namespace halmor {

struct GasState {
    int ngas = 0;                  // gases read from GAS.STO, 0..30
    Slots<int, kGasSlots> nsto;    // stoichiometric terms of each gas, 0..7
    double wfgas = 0.0;            // weight fraction of total gas in total discharge
    double gwpw = 0.0;             // weight of the gas basis per kg of H2O gas
    double xh2o = 0.0;             // mole fraction of H2O gas in total gas
    Slots<double, kSlots> dmol;    // moles of each slot contributed by the gas
    double fmult = 0.0;            // factor from the gas basis to the solution
    int iadd = 0;                  // 1 add, 2 subtract; 0 in the gas-only mode
    int nexcl = 0;                 // gases left out of the amounts
    Slots<Name, kGasSlots> gexcl;  // their names, in slot order
    double wtpwg = 0.0;            // recombined weight per kg of its water
};

}  // namespace halmor
