// HALMOR: converts a water analysis (and the gas of the same discharge) to
// moles and molalities, reports it, and writes the companion run files.
#include <csignal>
#include <memory>
#include <new>
#include <string>

#include "app/command_line.hpp"
#include "run/run.hpp"
#include "io/console.hpp"

int main(int argc, char** argv) {
    // A full disk, a file-size limit or a closed pipe arrive as failed writes,
    // which end the run with a diagnostic, not as signals that kill it.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    if (const char* closed = halmor::io::StandardConsole::closed_stream()) {
        // Before anything is opened: no file of the run may take the place of
        // a standard stream.
        halmor::io::StandardConsole::tell_closed(closed);
        return 2;
    }
    halmor::io::StandardConsole console;
    try {
        if (argc > 1) return halmor::run_command_line(argc, argv, console);
        auto run = std::make_unique<halmor::Run>(console);
        return halmor::run_dialogue(*run);
    } catch (const std::bad_alloc&) {
        console.error_line("halmor: not enough memory");
        return 2;
    } catch (const std::exception& e) {
        console.error_line(std::string("halmor: internal fault: ") + e.what());
        return 2;
    }
}
