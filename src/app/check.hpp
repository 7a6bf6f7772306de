// halmor --check: the two data files of the current folder read as a run
// reads them, every problem told by file and line, nothing written.
#pragma once

#include "io/console.hpp"

namespace halmor {

// Reads KESTOBAN.QVN and GAS.STO in the folder dir; the report goes to the
// console's output. Returns 0 when the files are usable, 2 otherwise.
int check_data_files(int dir, io::Console& console);

}  // namespace halmor
