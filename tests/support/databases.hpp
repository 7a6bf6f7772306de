// The two data files a run reads, built record by record in their fixed
// columns: component-species lines of KESTOBAN.QVN and gas records of GAS.STO.
// Each builder gives one line without its line end; lf() or crlf() joins them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/harness.hpp"

namespace halmor::test {

// One component-species line: name in columns 1-20, charge right-aligned in
// 21-22, weight right-aligned in 40-47. The columns between and after them
// are not read; they hold other data, as in a real database.
std::string species_line(std::string_view name, std::string_view charge, std::string_view weight);

// One term of a gas record: coefficient and component slot, as written.
using GasTerm = std::pair<std::string_view, std::string_view>;

// One GAS.STO record: name in columns 1-20, weight right-aligned in 22-29,
// term count right-aligned in 30-31, then from column 33 each term as a
// coefficient in 6 columns and a slot in 2.
std::string gas_record(std::string_view name, std::string_view weight, std::string_view count,
                       std::initializer_list<GasTerm> terms = {});

// n gases G01, G02, ... of weight 10, each with the one term 1.000 x H2O.
std::string numbered_gases(int n);

// A stoichiometry table of water gas alone.
inline const std::string kWaterGasRecord = gas_record("H2O", "18.0153", "1", {{"1.000", "2"}});
inline const std::string kWaterGasSto = lf({kWaterGasRecord});

}  // namespace halmor::test
