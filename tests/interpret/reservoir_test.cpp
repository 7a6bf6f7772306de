// From a separated water to its reservoir. The expected figures were worked
// independently with /usr/bin/python3 and python3-iapws (IAPWS97(P=..., x=0)
// and x=1 for the separator, IAPWS97(T=..., x=0).h in the liquid-only
// iteration, run as plain successive substitution until a step changed T by
// less than 0.01 C), and the quartz equation t = 1309 / (5.19 - log10 S) -
// 273.15 written out there.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "interpret/geothermometers.hpp"
#include "interpret/reservoir.hpp"

namespace halmor::test {
namespace {

Solute silica_solute(double sio2) {
    Solute s;
    s = sio2;
    return s;
}

Separator at_bar(double bar) {
    const steam::Result<Separator> s = separator_at_pressure(bar);
    EXPECT_TRUE(s.ok());
    return s.value;
}

TEST(Reservoir, SeparatorAtAPressureOrATemperature) {
    // iapws: 6.5 bar abs: T 161.98633633 C, h_l 684.21560157, h_v 2759.59503614 kJ/kg;
    // 98 C: 0.94390234944 bar, h_l 410.66306607, h_v 2672.40466331.
    const Separator s = at_bar(6.5);
    EXPECT_NEAR(s.temperature_c, 161.98633633, 1e-6);
    EXPECT_NEAR(s.liquid_enthalpy, 684.21560157, 1e-6);
    EXPECT_NEAR(s.vapour_enthalpy, 2759.59503614, 1e-5);
    const steam::Result<Separator> weirbox = separator_at_temperature(98.0);
    ASSERT_TRUE(weirbox.ok());
    EXPECT_NEAR(weirbox.value.pressure_bar, 0.94390234944, 1e-8);
    EXPECT_NEAR(weirbox.value.liquid_enthalpy, 410.66306607, 1e-6);
    EXPECT_NEAR(weirbox.value.vapour_enthalpy, 2672.40466331, 1e-5);
    // Outside the steam tables: at the critical pressure, below the triple point.
    EXPECT_EQ(separator_at_pressure(220.64).fault, steam::Fault::near_critical_point);
    EXPECT_EQ(separator_at_pressure(0.005).fault, steam::Fault::below_triple_point);
    EXPECT_EQ(separator_at_temperature(400.0).fault, steam::Fault::near_critical_point);
    // y = (h_t - h_l) / (h_v - h_l): (1200 - 684.21560) / 2075.37944 = 0.248525349
    EXPECT_NEAR(steam_fraction(s, 1200.0), 0.24852534907, 1e-9);
    EXPECT_LT(steam_fraction(s, 600.0), 0.0);
    EXPECT_GT(steam_fraction(s, 2800.0), 1.0);
}

// The well separated at 6.5 bar abs with 620 mg/kg of SiO2 (WK-24 of the
// example batch): its honest reservoir quartz temperature is 251.85 C, not the
// 272.81 C of the separated water nor the 241.5 C of maximum steam loss.
TEST(Reservoir, LiquidOnlyIterationFindsTheReservoirQuartz) {
    struct Case {
        Separator separator;
        double sio2;
        double t, y;  // iapws: the plain iteration's last T and y
    };
    const Case cases[] = {
        {at_bar(6.5), 620.0, 251.85296517, 0.19778818},
        {separator_at_temperature(98.0).value, 685.0, 249.00404545, 0.29630186},  // a weirbox at 98 C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sio2);
        const Reservoir r = reservoir(c.separator, std::nullopt, silica_solute(c.sio2));
        ASSERT_TRUE(r.quartz_c.has_value()) << r.reason;
        // Both stop within 0.01 C of the same fixed point.
        EXPECT_NEAR(*r.quartz_c, c.t, 0.01);
        EXPECT_NEAR(*r.steam_fraction, c.y, 3e-5);
        EXPECT_TRUE(r.flags.empty());
        // The figures agree with each other: the quartz temperature of C_l (1 - y) is the one given.
        EXPECT_NEAR(*quartz_no_steam_loss_c(c.sio2 * (1.0 - *r.steam_fraction)), *r.quartz_c, 1e-9);
        // The steps: first from the quartz temperature of C_l, the last y the one used.
        ASSERT_FALSE(r.iteration_t.empty());
        EXPECT_DOUBLE_EQ(r.iteration_t.front(), *quartz_no_steam_loss_c(c.sio2));
        EXPECT_EQ(r.iteration_y.back(), *r.steam_fraction);
        EXPECT_EQ(r.iteration_y.size(), r.iteration_t.size());
    }
}

TEST(Reservoir, FromTheDischargeEnthalpy) {
    struct Case {
        double bar, h, sio2;
        double y, t;
        bool excess;
    };
    // iapws: y = (h - h_l) / (h_v - h_l); t = quartz(S (1 - y)); excess when h > h_l(t).
    const Case cases[] = {
        // 1200 kJ/kg at 6.5 bar: y 0.24852535, C_t 465.914 mg/kg, 245.9455 C, h_l(t) 1066.05: excess.
        {6.5, 1200.0, 620.0, 0.24852535, 245.94550203, true},
        // 1000 kJ/kg: y 0.15215743, C_t 525.662, 256.9612 C, h_l(t) 1119.78: liquid.
        {6.5, 1000.0, 620.0, 0.15215743, 256.96123088, false},
        // 1400 kJ/kg at 10 bar, 700 mg/kg: y 0.31637487, 248.3465 C, h_l(t) 1077.66: excess.
        {10.0, 1400.0, 700.0, 0.31637487, 248.34650344, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const Reservoir r = reservoir(at_bar(c.bar), c.h, silica_solute(c.sio2));
        ASSERT_TRUE(r.quartz_c.has_value()) << r.reason;
        EXPECT_NEAR(*r.steam_fraction, c.y, 1e-8);
        EXPECT_NEAR(*r.quartz_c, c.t, 1e-6);
        EXPECT_EQ(!r.flags.empty() && r.flags.front() == kExcessEnthalpy, c.excess);
        EXPECT_TRUE(r.iteration_t.empty());
    }
}

TEST(Reservoir, NoSteamAndNoFigures) {
    const Separator s = at_bar(6.5);
    // A discharge below h_l at the separator does not boil: y = 0, the water is the reservoir's.
    const Reservoir liquid = reservoir(s, 600.0, silica_solute(300.0));
    EXPECT_EQ(*liquid.steam_fraction, 0.0);
    EXPECT_DOUBLE_EQ(*liquid.quartz_c, *quartz_no_steam_loss_c(300.0));
    ASSERT_FALSE(liquid.flags.empty());
    EXPECT_EQ(liquid.flags.front(), kNoSteam);
    // Liquid-only, a quartz temperature below the separator's 162 C (100 mg/kg: 137.2 C): no steam.
    const Reservoir cool = reservoir(s, std::nullopt, silica_solute(100.0));
    EXPECT_EQ(*cool.steam_fraction, 0.0);
    EXPECT_EQ(cool.flags.front(), kNoSteam);
    // At or above h_v no water separates: no figures, and why.
    const Reservoir steam_only = reservoir(s, 2800.0, silica_solute(300.0));
    EXPECT_FALSE(steam_only.steam_fraction.has_value());
    EXPECT_NE(steam_only.reason.find("saturated steam"), std::string::npos);
    // Without silica: the steam fraction of the enthalpy, but no temperature.
    Solute blank;
    blank.not_analysed = true;
    const Reservoir no_silica = reservoir(s, 1200.0, blank);
    EXPECT_NEAR(*no_silica.steam_fraction, 0.24852535, 1e-8);
    EXPECT_FALSE(no_silica.quartz_c.has_value());
    EXPECT_EQ(no_silica.reason, "SiO2 not analysed");
    EXPECT_EQ(reservoir(s, std::nullopt, blank).reason, "SiO2 not analysed");
}

// Over separation pressures from 0.1 to 200 bar and silica from 10 to 3000
// mg/kg, every liquid-only reservoir is found in a few steps, or refused with
// a reason where it would lie too near the critical point; none runs out of
// steps. Each answer is a fixed point of T = quartz(C_l (1 - y(T))).
TEST(Reservoir, IterationIsBoundedOverASweep) {
    int worst = 0;
    for (double bar : {0.1, 1.01325, 2.0, 4.0, 6.5, 10.0, 20.0, 50.0, 100.0, 160.0, 200.0}) {
        const Separator s = at_bar(bar);
        for (double sio2 = 10.0; sio2 <= 3000.0; sio2 *= 1.1) {
            SCOPED_TRACE(std::to_string(bar) + " bar, " + std::to_string(sio2) + " mg/kg");
            const Reservoir r = reservoir(s, std::nullopt, silica_solute(sio2));
            worst = std::max(worst, static_cast<int>(r.iteration_t.size()));
            if (!r.quartz_c) {
                EXPECT_NE(r.reason.find("critical point"), std::string::npos) << r.reason;
                continue;
            }
            EXPECT_GE(*r.steam_fraction, 0.0);
            EXPECT_LT(*r.steam_fraction, 1.0);
            if (r.iteration_t.empty()) continue;  // no steam at the separator
            EXPECT_NEAR(r.iteration_t.back(), *r.quartz_c, 0.01);
        }
    }
    EXPECT_LE(worst, 10);
}

}  // namespace
}  // namespace halmor::test
