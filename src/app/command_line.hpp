// The command line. With no argument the program runs the dialogue exactly
// as it always has; the options sit beside it.
#pragma once

#include "io/console.hpp"

namespace halmor {

// The program with its arguments; returns the exit status.
int run_command_line(int argc, char** argv, io::Console& console);

}  // namespace halmor
