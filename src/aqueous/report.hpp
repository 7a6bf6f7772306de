// The aqueous report, the gas question and the closing message.
#pragma once

#include "aqueous/entry.hpp"
#include "io/units.hpp"
#include "model/records.hpp"
#include "model/reported.hpp"

namespace halmor {

// Writes the aqueous report to HALOUT.DAT: title, header, one row per listed
// slot, total weight, charge balance and the additional species. Returns
// what it reported, with the water's concentrations in mg/kg of solution.
WaterReport aqueous_report(io::Io& io, const Records& r, const EntryState& e);

// Sets npgas to 0 and asks whether there is a gas analysis; true for yes.
bool gas_question(io::Io& io, Records& r);

// "Okay... I have some results for you".
void closing_message(io::Io& io, const Records& r);

}  // namespace halmor
