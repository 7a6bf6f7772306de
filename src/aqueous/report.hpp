#pragma once

namespace halmor {
struct Run;

// Writes the aqueous report to HALOUT.DAT: title, header, one row per listed
// slot, total weight, charge balance and the additional species.
void aqueous_report(Run& run);

// Sets npgas to 0 and asks whether there is a gas analysis; true for yes.
bool gas_question(Run& run);

// "Okay... I have some results for you".
void closing_message(Run& run);

}  // namespace halmor
