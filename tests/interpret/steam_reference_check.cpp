// The steam tables against python3-iapws, computed live: runs
//   PYTHON steam_reference.py
// and compares every saturated point it prints (see the script) with ours.
// Exits 0 when all agree, 1 when one does not or the reference fails, and 77
// (skipped) when PYTHON or its iapws module is missing.
//
// Both sides evaluate the same IF97 equations in double precision: the
// closed-form saturation line agrees to rounding, and the region 3 densities
// to the reference's solver tolerance (scipy's fsolve stops at a relative
// step of 1.5e-8). Hence T_sat within 1 microkelvin, p_sat within 1e-9 and
// h_l and h_v within 1e-8, relative.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "interpret/steam_tables.hpp"

// The process environment, handed to posix_spawn so the interpreter runs with the same variables
// as this test.
extern char** environ;

namespace {

namespace steam = halmor::steam;

// The exit status that marks a skipped test; the reference script exiting with it is also read as
// "no iapws module".
constexpr int skipped = 77;

// The standard output of `python script`, and its exit status (-1 when it
// could not be started).
struct Output {
    std::string text;
    int status = -1;
};

// Runs the interpreter with its standard output on a pipe, reads the pipe to end of file, then
// waits for the child. status stays -1 if the pipe or the spawn fails, and becomes 128 if the
// child ends by a signal. posix_spawn does no PATH search, so python must be a path.
Output run_python(const char* python, const char* script) {
    Output out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and both original descriptors are closed,
    // so the child holds only stdout.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // argv needs non-const char*, so the arguments are copied into strings.
    std::string python_arg = python;
    std::string script_arg = script;
    char* argv[] = {python_arg.data(), script_arg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, python, &actions, nullptr, argv, environ);
    // The parent's write end is closed right after the spawn; if it stayed open, read would never
    // see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return out;
    }
    char buffer[4096];
    for (;;) {
        // A read interrupted by a signal is retried; end of file or any other error ends the loop,
        // and the exit status then decides.
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            out.text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int wstatus = 0;
    // Retried on EINTR so a signal cannot leave wstatus unset.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    out.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
    return out;
}

// Splits on spaces only, skipping runs of them: "a  b " gives "a" and "b". A tab stays inside a
// word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// The whole field must parse: "1.5x" or " 1.5" is rejected, and from_chars takes no leading '+'.
bool number(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The largest deviation of one quantity, and where.
struct Worst {
    // Tracks one quantity; the tolerance is absolute, or relative to the reference when relative
    // is set.
    const char* what;
    const char* unit;
    double tolerance;
    bool relative;
    double deviation = 0.0;
    std::string where = "-";
    int failures = 0;

    // Example: with relative set, ours 1.000000002 against 1 gives 2e-9, which fails a 1e-9
    // tolerance. A zero reference makes d infinite or NaN. The negated test counts a NaN as a
    // failure.
    void compare(double ours, double reference, const std::string& at) {
        double d = std::abs(ours - reference);
        if (relative) d /= std::abs(reference);
        if (!(d <= tolerance)) {
            ++failures;
            std::printf("FAILED %s at %s: ours %.17g, iapws %.17g\n", what, at.c_str(), ours, reference);
        }
        // The negated test also lets a NaN take the worst place, and later values then replace it.
        if (!(d <= deviation)) {
            deviation = d;
            where = at;
        }
    }
};

// Formats the point at 6 significant digits, e.g. "p = 16.5292 MPa".
std::string place(const char* name, double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%s = %.6g %s", name, value, unit);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PYTHON steam_reference.py\n", argv[0]);
        return 1;
    }
    // An absent interpreter is a skip, not a failure.
    if (::access(argv[1], X_OK) != 0) {
        std::printf("SKIPPED: %s is missing, so python3-iapws cannot be asked\n", argv[1]);
        return skipped;
    }
    const Output out = run_python(argv[1], argv[2]);
    if (out.status == skipped) {
        std::printf("SKIPPED: the reference script found no iapws module\n");
        return skipped;
    }
    if (out.status != 0) {
        std::printf("FAILED: %s %s ended with status %d\n", argv[1], argv[2], out.status);
        return 1;
    }

    Worst t_sat{"T_sat", "K", 1e-6, false};
    Worst p_sat{"p_sat", "relative", 1e-9, true};
    Worst h_liquid{"h_l", "relative", 1e-8, true};
    Worst h_vapour{"h_v", "relative", 1e-8, true};
    int by_pressure = 0;
    int by_temperature = 0;
    int refused = 0;

    // Each line is "pressure|temperature given other h_l h_v". At a pressure, other is the
    // reference T_sat; at a temperature, it is p_sat.
    std::string_view rest = out.text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        // When the last line has no newline, end equals the size, so end + 1 is clamped.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty()) continue;
        const std::vector<std::string_view> w = words(line);
        double given = 0.0;
        double other = 0.0;
        double hl = 0.0;
        double hv = 0.0;
        // One unexpected line ends the run, because it means the script and this parser disagree.
        if (w.size() != 5 || !number(w[1], given) || !number(w[2], other) || !number(w[3], hl) ||
            !number(w[4], hv) || (w[0] != "pressure" && w[0] != "temperature")) {
            std::printf("FAILED: a line the reference should not print: %.*s\n",
                        static_cast<int>(line.size()), line.data());
            return 1;
        }
        const bool at_pressure = w[0] == "pressure";
        const std::string at = at_pressure ? place("p", given, "MPa") : place("T", given, "K");
        const steam::Result<steam::Saturation> ours =
            at_pressure ? steam::saturation_at_pressure(given) : steam::saturation_at_temperature(given);
        // A refusal counts as a failure, but the loop goes on so that the other points are still
        // reported.
        if (!ours.ok()) {
            ++refused;
            std::printf("FAILED at %s: refused (%.*s)\n", at.c_str(),
                        static_cast<int>(steam::describe(ours.fault).size()),
                        steam::describe(ours.fault).data());
            continue;
        }
        if (at_pressure) {
            ++by_pressure;
            t_sat.compare(ours.value.temperature_k, other, at);
        } else {
            ++by_temperature;
            p_sat.compare(ours.value.pressure_mpa, other, at);
        }
        h_liquid.compare(ours.value.liquid_enthalpy_kj_kg, hl, at);
        h_vapour.compare(ours.value.vapour_enthalpy_kj_kg, hv, at);
    }

    std::printf("compared %d points at a pressure and %d at a temperature with python3-iapws\n", by_pressure,
                by_temperature);
    int failures = refused;
    for (const Worst* worst : {&t_sat, &p_sat, &h_liquid, &h_vapour}) {
        std::printf("largest deviation of %-5s %.3g %s (tolerance %.3g) at %s\n", worst->what,
                    worst->deviation, worst->unit, worst->tolerance, worst->where.c_str());
        failures += worst->failures;
    }
    // Without this check, empty output would pass with no comparisons at all.
    if (by_pressure == 0 || by_temperature == 0) {
        std::printf("FAILED: the reference printed no points at a pressure or none at a temperature\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
