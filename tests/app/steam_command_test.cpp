// halmor --steam PRESSURE [ENTHALPY] at the terminal: the expected figures
// are python3-iapws's (/usr/bin/python3: IAPWS97(P=0.65, x=0) and x=1) at
// 6.5 bar abs: T 161.98634 C, h_l 684.21560, h_v 2759.59504 kJ/kg.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.hpp"
#include "support/process.hpp"

namespace halmor::test {
namespace {

// Each call makes its own Scratch directory, so runs share no files. The arguments are always
// "--steam" followed by the given ones, in order.
ProcessResult steam(std::initializer_list<std::string> args) {
    const Scratch dir;
    ProcessSetup setup("");
    setup.args = {"--steam"};
    setup.args.insert(setup.args.end(), args);
    return run_process(dir.path().string(), setup);
}

TEST(SteamCommand, SaturationAndSteamFraction) {
    // With only a pressure, four lines are printed, rounded from the reference figures: 161.98634
    // gives 161.99, 684.21560 gives 684.22 and 2759.59504 gives 2759.60.
    const ProcessResult r = steam({"6.5"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "pressure                6.5 bar abs\n"
              "saturation temperature  161.99 degC\n"
              "h_l (saturated liquid)  684.22 kJ/kg\n"
              "h_v (saturated steam)   2759.60 kJ/kg\n");
    EXPECT_EQ(r.err, "");
    // (1200 - 684.21560) / (2759.59504 - 684.21560) = 0.24853; (600 - ...) = -0.04058;
    // (2800 - ...) = 1.01947.
    struct SteamCase {
        const char* h;
        const char* last;
    };
    // Each fraction in range prints bare. Below 0 or above 1, the same number is printed with a
    // note on the phase, and the run still exits 0.
    const SteamCase cases[] = {
        {"1200", "steam fraction y        0.2485\n"},
        {"600", "steam fraction y        -0.0406  (below h_l: liquid, no steam at this pressure)\n"},
        {"2800", "steam fraction y        1.0195  (above h_v: superheated steam, no water at this pressure)\n"},
    };
    for (const SteamCase& c : cases) {
        SCOPED_TRACE(c.h);
        const ProcessResult h = steam({"6.5", c.h});
        EXPECT_EQ(h.status, 0) << h.err;
        // Only the tail of the output is checked: the enthalpy echoed as typed, then the fraction
        // line. The pressure lines before them were already checked above.
        EXPECT_TRUE(h.out.ends_with(std::string("discharge enthalpy      ") + c.h + " kJ/kg\n" + c.last)) << h.out;
    }
}

TEST(SteamCommand, ABadNumberOrAPressureOutsideTheTablesIsOneLine) {
    struct SteamCase {
        std::initializer_list<std::string> args;
        const char* says;
    };
    // Every bad input exits 2 with one line on stderr and nothing on stdout. "nan" gets the
    // not-a-pressure wording, not the outside-the-tables wording.
    const SteamCase cases[] = {
        {{"abc"}, "halmor: --steam: \"abc\" is not a pressure in bar abs\n"},
        {{"6.5", "12x"}, "halmor: --steam: \"12x\" is not an enthalpy in kJ/kg\n"},
        {{"300"},
         "halmor: --steam: 300 bar abs lies outside the steam tables: at, above or too near the critical point of "
         "water (647.096 K, 22.064 MPa)\n"},
        {{"0.001"},
         "halmor: --steam: 0.001 bar abs lies outside the steam tables: below the triple point of water (273.16 K)\n"},
        {{"nan"}, "halmor: --steam: \"nan\" is not a pressure in bar abs\n"},
    };
    for (const SteamCase& c : cases) {
        SCOPED_TRACE(c.says);
        const ProcessResult r = steam(c.args);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.says);
    }
    // With another option: the usage follows.
    const ProcessResult both = steam({"6.5", "--check"});
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(both.err.starts_with("halmor: --steam works alone")) << both.err;
}

}  // namespace
}  // namespace halmor::test
