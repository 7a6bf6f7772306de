// What a run reported, gathered as its steps print: the summary, the figures
// and the batch read this, never the records, which later steps change (the
// gas entry overwrites the unit, the gas phase renames slots 5 to 7).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/reported.hpp"

namespace halmor {

struct RunResult {
    std::array<std::string, 2> title;   // the two title lines, trailing blanks dropped
    std::optional<WaterReport> water;   // once the aqueous report is written
    std::optional<GasReport> gas;       // once the gas report is written
    std::vector<WrittenRunFile> files;  // the run files, in the order written
};

}  // namespace halmor
