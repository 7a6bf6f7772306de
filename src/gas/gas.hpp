// The gas phase: stoichiometry table, entry and normalisation, recombination
// with the water analysis, and the gas report.
#pragma once

namespace halmor {
struct Run;

// The whole gas phase. igas = 1: gas calculations only (ends the run);
// igas = 0: after the water analysis (returns with the recombined composition).
void cgas(Run& run, int igas);

// Slots 5, 6 and 7 take the forms HCO3-, HS- and SiO2 the stoichiometries refer to.
void component_basis(Run& run);

// Reads GAS.STO into the gas table; sets ngas and nsto. A file that does
// not fit the tables ends the run with a diagnostic.
void rdsto(Run& run);

// Gas analysis entry dialogue and its normalisation.
void gasent(Run& run);

// Expands the gas into component species, and (igas = 0) scales it to the
// discharge and adds it to or subtracts it from the water.
void gasmix(Run& run, int igas);

// Report blocks: title lines (gas-only), the GASES table, and the rest.
void gas_title(Run& run);
void rptgas(Run& run);
void rptmix(Run& run, int igas);

}  // namespace halmor
