// The gas phase: stoichiometry table, entry and normalisation, recombination
// with the water analysis, and the gas report.
#pragma once

#include <string_view>

#include "gas/gas_state.hpp"
#include "io/layout.hpp"
#include "io/units.hpp"
#include "model/records.hpp"
#include "model/reported.hpp"

namespace halmor {

// GAS.STO, the gas table: one line per gas slot (slot 1 the H2O gas), at
// most kGasSlots, up to a line with a blank name or the end of the file. A
// line holds the name, the molecular weight and the count of
// stoichiometric terms; with 1 to kTerms terms, each term's coefficient and
// the component slot (1..kSlots) it goes to.
inline constexpr std::string_view kStoichiometryFile = "GAS.STO";
inline constexpr io::ReadLayout<io::Kind::Text, io::Kind::Real, io::Kind::Int> kGasHead = "(A20,1X,F8.4,I2)";
inline constexpr io::ReadLayout<io::Kind::Text, io::Kind::Real, io::Kind::Int, io::Kind::List> kGasLine =
    "(A20,1X,F8.4,I2,1X,7(F6.3,I2))";
inline constexpr io::Columns kGasNameColumns = io::field_columns(kGasLine.get(), 0);
inline constexpr io::Columns kGasWeightColumns = io::field_columns(kGasLine.get(), 1);
inline constexpr io::Columns kGasCountColumns = io::field_columns(kGasLine.get(), 2);
// Term m (1..kTerms): its coefficient's columns, then its slot's.
constexpr io::Columns gas_term_columns(int m) { return io::field_columns(kGasLine.get(), 2 * m + 1); }
constexpr io::Columns gas_slot_columns(int m) { return io::field_columns(kGasLine.get(), 2 * m + 2); }

enum class [[nodiscard]] GasResult{
    Done,   // the gas report is written; after the water, the recombined composition is in the records
    NoGas,  // GAS.STO yields no gas: its warning is on the console and nothing else was done
};

// The whole gas phase. igas = 1: gas calculations only (the run ends after
// it); igas = 0: after the water analysis. What the gas report printed goes
// to `reported` as it is written.
GasResult cgas(io::Io& io, Records& r, GasState& st, int igas, GasReport& reported);

// Slots 5, 6 and 7 take the forms HCO3-, HS- and SiO2 the stoichiometries refer to.
void component_basis(Records& r);

// Reads GAS.STO into the gas table; sets ngas and nsto. A file that does
// not fit the tables ends the run with a diagnostic.
void rdsto(io::Io& io, Records& r, GasState& st);

// The gas analysis entry dialogue, then its normalisation.
void gasent(io::Io& io, Records& r, GasState& st);
// The normalisation alone: weight fractions, moles and molalities of the gas basis.
void normalise_gas(Records& r, GasState& st);

// The question whether the gas is added or subtracted: 1 or 2.
int direction_question(io::Io& io, const Records& r);
// Expands the gas into component species, and (igas = 0) scales it to the
// discharge and adds it to (iadd 1) or subtracts it from (iadd 2) the water.
void gasmix(Records& r, GasState& st, int igas);

// Report blocks: title lines (gas-only), the GASES table, and the rest.
void gas_title(io::Io& io, const Records& r);
void rptgas(io::Io& io, const Records& r, const GasState& st);
// rptmix returns the rows of the recombined composition it printed (none for gas only).
std::vector<ReportedRow> rptmix(io::Io& io, const Records& r, const GasState& st, int igas);

}  // namespace halmor
