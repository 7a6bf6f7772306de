#pragma once

#include <filesystem>
#include <iosfwd>

namespace halmor {

// Runs the whole dialogue once on the given console streams, with the data
// files and written files in dir. Returns the exit status: 0 for a plain
// stop, 2 for a run ended by a failure (its one diagnostic line on err).
int run_halmor(std::istream& in, std::ostream& out, std::ostream& err, const std::filesystem::path& dir);

}  // namespace halmor
