// The steam tables: the verification values of the IF97 release, the points
// IAPWS fixes by definition, the shape of the saturation line from the triple
// point to the critical point, and the refusals. The comparison with
// python3-iapws over the whole range is steam_reference_check.cpp.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "interpret/steam_tables.hpp"

namespace halmor::test {
namespace {

namespace steam = halmor::steam;
using steam::Fault;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Whether value rounds to a number printed as "0.DDDDDDDDDeE": within half a
// unit of its last digit.
::testing::AssertionResult rounds_to(double value, std::string_view printed) {
    double expected = 0.0;
    const auto [end, ec] = std::from_chars(printed.data(), printed.data() + printed.size(), expected);
    const std::size_t e = printed.find('e');
    const std::size_t point = printed.find('.');
    int exponent = 0;
    if (ec != std::errc() || end != printed.data() + printed.size() || e == std::string_view::npos ||
        point == std::string_view::npos ||
        std::from_chars(printed.data() + e + 1, printed.data() + printed.size(), exponent).ec != std::errc())
        return ::testing::AssertionFailure() << "not a printed value: " << printed;
    const auto digits = static_cast<int>(e - point - 1);
    const double unit = std::pow(10.0, exponent - digits);
    if (std::abs(value - expected) <= 0.5 * unit * (1.0 + 1e-9)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::to_string(value) << " does not round to " << printed;
}

// The verification values of the IF97 release (its tables for checking a
// program, nine significant digits as printed there; python3-iapws quotes
// some of them in its docstrings).
TEST(SteamTables, VerificationValuesOfTheRelease) {
    struct Single {
        double t_k, p_mpa;
        std::string_view h;
    };
    for (const Single& c : {Single{300, 3, "0.115331273e3"}, Single{300, 80, "0.184142828e3"},
                            Single{500, 3, "0.975542239e3"}}) {
        SCOPED_TRACE("region 1 at " + std::to_string(c.t_k) + " K, " + std::to_string(c.p_mpa) + " MPa");
        const steam::Result<double> h = steam::liquid_enthalpy_kj_kg(c.t_k, c.p_mpa);
        ASSERT_TRUE(h.ok());
        EXPECT_TRUE(rounds_to(h.value, c.h));
    }
    for (const Single& c : {Single{300, 0.0035, "0.254991145e4"}, Single{700, 0.0035, "0.333568375e4"},
                            Single{700, 30, "0.263149474e4"}}) {
        SCOPED_TRACE("region 2 at " + std::to_string(c.t_k) + " K, " + std::to_string(c.p_mpa) + " MPa");
        const steam::Result<double> h = steam::vapour_enthalpy_kj_kg(c.t_k, c.p_mpa);
        ASSERT_TRUE(h.ok());
        EXPECT_TRUE(rounds_to(h.value, c.h));
    }

    struct Dense {
        double t_k, rho;
        std::string_view p, h;
    };
    for (const Dense& c : {Dense{650, 500, "0.255837018e2", "0.186343019e4"},
                           Dense{650, 200, "0.222930643e2", "0.237512401e4"},
                           Dense{750, 500, "0.783095639e2", "0.225868845e4"}}) {
        SCOPED_TRACE("region 3 at " + std::to_string(c.t_k) + " K, " + std::to_string(c.rho) + " kg/m3");
        const steam::Result<steam::DenseFluid> state = steam::dense_fluid(c.rho, c.t_k);
        ASSERT_TRUE(state.ok());
        EXPECT_TRUE(rounds_to(state.value.pressure_mpa, c.p));
        EXPECT_TRUE(rounds_to(state.value.enthalpy_kj_kg, c.h));
    }

    struct Line {
        double given;
        std::string_view expected;
    };
    for (const Line& c :
         {Line{300, "0.353658941e-2"}, Line{500, "0.263889776e1"}, Line{600, "0.123443146e2"}}) {
        SCOPED_TRACE("saturation pressure at " + std::to_string(c.given) + " K");
        const steam::Result<double> p = steam::saturation_pressure_mpa(c.given);
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(rounds_to(p.value, c.expected));
    }
    for (const Line& c : {Line{0.1, "0.372755919e3"}, Line{1, "0.453035632e3"}, Line{10, "0.584149488e3"}}) {
        SCOPED_TRACE("saturation temperature at " + std::to_string(c.given) + " MPa");
        const steam::Result<double> t = steam::saturation_temperature_k(c.given);
        ASSERT_TRUE(t.ok());
        EXPECT_TRUE(rounds_to(t.value, c.expected));
    }
}

// IAPWS gives the triple point as 273.16 K and 611.657 Pa, and the normal
// boiling point as 373.1243 K (at 101.325 kPa). The formulations take the
// liquid's internal energy and entropy as zero at the triple point, so there
// its enthalpy is p v = 611.657 Pa * 0.00100021 m3/kg = 0.000611783 kJ/kg;
// 1 K above it, about cp * 0.99 K = 4.22 * 0.99 = 4.18 kJ/kg. The vapour's is
// the latent heat at 0.01 C, 2500.9 kJ/kg in the printed tables.
TEST(SteamTables, TriplePointAndNormalBoilingPoint) {
    const steam::Result<double> p_triple = steam::saturation_pressure_mpa(steam::triple_point_temperature_k);
    ASSERT_TRUE(p_triple.ok());
    EXPECT_NEAR(p_triple.value, 611.657e-6, 1e-11);

    const steam::Result<double> t_boiling = steam::saturation_temperature_k(steam::mpa_from_bar(1.01325));
    ASSERT_TRUE(t_boiling.ok());
    EXPECT_NEAR(t_boiling.value, 373.1243, 1e-4);

    const steam::Result<steam::Saturation> triple =
        steam::saturation_at_temperature(steam::triple_point_temperature_k);
    ASSERT_TRUE(triple.ok());
    EXPECT_NEAR(triple.value.liquid_enthalpy_kj_kg, 0.000611783, 1e-6);
    EXPECT_NEAR(triple.value.vapour_enthalpy_kj_kg, 2500.9, 0.05);

    const steam::Result<steam::Saturation> one_degree =
        steam::saturation_at_temperature(steam::kelvin_from_celsius(1.0));
    ASSERT_TRUE(one_degree.ok());
    EXPECT_NEAR(one_degree.value.liquid_enthalpy_kj_kg, 4.18, 0.01);
}

TEST(SteamTables, SaturationLineRoundTrips) {
    for (const double c : {0.01, 1.0, 25.0, 100.0, 200.0, 300.0, 349.99, 350.0, 350.01, 370.0, 373.9}) {
        SCOPED_TRACE(std::to_string(c) + " C");
        const double t = steam::kelvin_from_celsius(c);
        const steam::Result<double> p = steam::saturation_pressure_mpa(t);
        ASSERT_TRUE(p.ok());
        const steam::Result<double> back = steam::saturation_temperature_k(p.value);
        ASSERT_TRUE(back.ok());
        EXPECT_NEAR(back.value, t, 1e-9);
    }
    for (const double bar : {0.01, 0.1, 1.0, 10.0, 100.0, 165.29, 200.0, 220.6}) {
        SCOPED_TRACE(std::to_string(bar) + " bar");
        const double p = steam::mpa_from_bar(bar);
        const steam::Result<steam::Saturation> s = steam::saturation_at_pressure(p);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(s.value.pressure_mpa, p);
        const steam::Result<double> back = steam::saturation_pressure_mpa(s.value.temperature_k);
        ASSERT_TRUE(back.ok());
        EXPECT_NEAR(back.value, p, 1e-12 * p);
    }
}

// From the triple point to the critical point the saturation pressure and
// the liquid's enthalpy rise, and the latent heat h_v - h_l falls, stays
// positive and nearly vanishes at the critical point. Only where the phases
// pass to region 3 (623.15 K) may it step up by the equations' disagreement
// there (see the next test).
TEST(SteamTables, SaturatedPhasesAlongTheWholeLine) {
    steam::Saturation last;
    double last_latent = inf;
    bool first = true;
    auto step = [&](double t) {
        SCOPED_TRACE(std::to_string(t) + " K");
        const steam::Result<steam::Saturation> s = steam::saturation_at_temperature(t);
        ASSERT_TRUE(s.ok());
        const double latent = s.value.vapour_enthalpy_kj_kg - s.value.liquid_enthalpy_kj_kg;
        EXPECT_GT(latent, 0.0);
        if (!first) {
            const double slack = last.temperature_k <= 623.15 && t > 623.15 ? 0.1 : 0.0;
            EXPECT_GT(s.value.pressure_mpa, last.pressure_mpa);
            EXPECT_GT(s.value.liquid_enthalpy_kj_kg, last.liquid_enthalpy_kj_kg);
            EXPECT_LT(latent, last_latent + slack);
        }
        last = s.value;
        last_latent = latent;
        first = false;
    };
    for (double t = steam::triple_point_temperature_k; t < 623.0; t += 0.5) step(t);
    for (const double t : {623.0, 623.15 - 1e-6, 623.15, 623.15 + 1e-6, 623.3}) step(t);
    for (double t = 623.5; t < 647.09; t += 0.1) step(t);
    for (const double t : {647.09, 647.095, 647.0959}) step(t);
    EXPECT_LT(last_latent, 5.0);
}

// At 623.15 K (165.29 bar) the liquid and the vapour pass from regions 1 and
// 2 to region 3. The neighbouring equations agree there to a few hundredths
// of a kJ/kg; a wrong density root would be hundreds off.
TEST(SteamTables, NoJumpWhereTheLiquidAndVapourPassToRegion3) {
    struct Side {
        const char* what;
        steam::Result<steam::Saturation> regions_1_and_2, region_3;
    };
    const Side sides[] = {
        {"by temperature", steam::saturation_at_temperature(623.15),
         steam::saturation_at_temperature(623.15 + 1e-6)},
        {"by pressure", steam::saturation_at_pressure(16.5291642), steam::saturation_at_pressure(16.5291643)},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.what);
        const steam::Result<steam::Saturation>& a = side.regions_1_and_2;
        const steam::Result<steam::Saturation>& b = side.region_3;
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_LE(a.value.temperature_k, 623.15);
        EXPECT_GT(b.value.temperature_k, 623.15);
        EXPECT_NEAR(a.value.liquid_enthalpy_kj_kg, b.value.liquid_enthalpy_kj_kg, 0.1);
        EXPECT_NEAR(a.value.vapour_enthalpy_kj_kg, b.value.vapour_enthalpy_kj_kg, 0.1);
    }
}

// A saturated state is on the edge of both single-phase regions, and both
// accept it, by temperature and by pressure.
TEST(SteamTables, SingleRegionsIncludeTheSaturationLine) {
    for (const double bar : {0.01, 1.0, 10.0, 100.0, 165.0}) {
        SCOPED_TRACE(std::to_string(bar) + " bar");
        const steam::Result<steam::Saturation> s = steam::saturation_at_pressure(steam::mpa_from_bar(bar));
        ASSERT_TRUE(s.ok());
        const steam::Result<double> hl =
            steam::liquid_enthalpy_kj_kg(s.value.temperature_k, s.value.pressure_mpa);
        const steam::Result<double> hv =
            steam::vapour_enthalpy_kj_kg(s.value.temperature_k, s.value.pressure_mpa);
        ASSERT_TRUE(hl.ok() && hv.ok());
        EXPECT_EQ(hl.value, s.value.liquid_enthalpy_kj_kg);
        EXPECT_EQ(hv.value, s.value.vapour_enthalpy_kj_kg);
    }
    for (const double c : {1.0, 100.0, 350.0}) {
        SCOPED_TRACE(std::to_string(c) + " C");
        const double t = steam::kelvin_from_celsius(c);
        const steam::Result<double> p = steam::saturation_pressure_mpa(t);
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(steam::liquid_enthalpy_kj_kg(t, p.value).ok());
        EXPECT_TRUE(steam::vapour_enthalpy_kj_kg(t, p.value).ok());
    }
}

// Near the critical point the two phases merge: an answer there is either a
// refusal or two phases in their order, never a swapped or single root.
TEST(SteamTables, AtTheCriticalPointAnAnswerOrARefusal) {
    for (const double below : {1e-3, 1e-4, 1e-5, 1e-7, 1e-10}) {
        SCOPED_TRACE(std::to_string(below) + " K below the critical point");
        const steam::Result<steam::Saturation> s =
            steam::saturation_at_temperature(steam::critical_temperature_k - below);
        if (s.ok()) {
            EXPECT_LT(s.value.liquid_enthalpy_kj_kg, s.value.vapour_enthalpy_kj_kg);
            EXPECT_LT(s.value.pressure_mpa, steam::critical_pressure_mpa);
        } else {
            EXPECT_EQ(s.fault, Fault::near_critical_point);
            EXPECT_TRUE(std::isnan(s.value.liquid_enthalpy_kj_kg));
        }
    }
}

TEST(SteamTables, RefusalsOutsideTheRange) {
    struct Case {
        const char* what;
        steam::Result<double> result;
        Fault fault;
    };
    const double tc = steam::critical_temperature_k;
    const double pc = steam::critical_pressure_mpa;
    const auto hl_at_t = [](double t) {
        const steam::Result<steam::Saturation> s = steam::saturation_at_temperature(t);
        return steam::Result<double>{s.value.liquid_enthalpy_kj_kg, s.fault};
    };
    const auto hv_at_p = [](double p) {
        const steam::Result<steam::Saturation> s = steam::saturation_at_pressure(p);
        return steam::Result<double>{s.value.vapour_enthalpy_kj_kg, s.fault};
    };
    const auto dense_h = [](double rho, double t) {
        const steam::Result<steam::DenseFluid> s = steam::dense_fluid(rho, t);
        return steam::Result<double>{s.value.enthalpy_kj_kg, s.fault};
    };
    const Case cases[] = {
        {"p_sat of NaN", steam::saturation_pressure_mpa(nan), Fault::not_a_number},
        {"p_sat at 0 C", steam::saturation_pressure_mpa(273.15), Fault::below_triple_point},
        {"p_sat at -inf", steam::saturation_pressure_mpa(-inf), Fault::below_triple_point},
        {"p_sat at the critical point", steam::saturation_pressure_mpa(tc), Fault::near_critical_point},
        {"p_sat at 700 K", steam::saturation_pressure_mpa(700), Fault::near_critical_point},
        {"p_sat at +inf", steam::saturation_pressure_mpa(inf), Fault::near_critical_point},
        {"T_sat of NaN", steam::saturation_temperature_k(nan), Fault::not_a_number},
        {"T_sat at 0.006 bar", steam::saturation_temperature_k(0.0006), Fault::below_triple_point},
        {"T_sat at 0", steam::saturation_temperature_k(0), Fault::below_triple_point},
        {"T_sat at -1 MPa", steam::saturation_temperature_k(-1), Fault::below_triple_point},
        {"T_sat at the critical point", steam::saturation_temperature_k(pc), Fault::near_critical_point},
        {"T_sat at 300 bar", steam::saturation_temperature_k(30), Fault::near_critical_point},
        {"h_l at NaN K", hl_at_t(nan), Fault::not_a_number},
        {"h_l at 0 C", hl_at_t(273.15), Fault::below_triple_point},
        {"h_l at the critical point", hl_at_t(tc), Fault::near_critical_point},
        {"h_l at 1000 K", hl_at_t(1000), Fault::near_critical_point},
        {"h_v at NaN MPa", hv_at_p(nan), Fault::not_a_number},
        {"h_v at 0.006 bar", hv_at_p(0.0006), Fault::below_triple_point},
        {"h_v at the critical point", hv_at_p(pc), Fault::near_critical_point},
        {"h_v at +inf", hv_at_p(inf), Fault::near_critical_point},
        {"liquid below its saturation pressure", steam::liquid_enthalpy_kj_kg(300, 0.003),
         Fault::outside_region},
        {"liquid above 623.15 K", steam::liquid_enthalpy_kj_kg(650, 30), Fault::outside_region},
        {"liquid above 100 MPa", steam::liquid_enthalpy_kj_kg(300, 120), Fault::outside_region},
        {"liquid below 273.15 K", steam::liquid_enthalpy_kj_kg(273, 1), Fault::outside_region},
        {"liquid at NaN MPa", steam::liquid_enthalpy_kj_kg(300, nan), Fault::not_a_number},
        {"vapour above its saturation pressure", steam::vapour_enthalpy_kj_kg(300, 0.004),
         Fault::outside_region},
        {"vapour above the region 2/3 boundary", steam::vapour_enthalpy_kj_kg(700, 40),
         Fault::outside_region},
        {"vapour above 1073.15 K", steam::vapour_enthalpy_kj_kg(1100, 1), Fault::outside_region},
        {"vapour at no pressure", steam::vapour_enthalpy_kj_kg(300, 0), Fault::outside_region},
        {"vapour at NaN K", steam::vapour_enthalpy_kj_kg(nan, 0.001), Fault::not_a_number},
        {"dense fluid below 623.15 K", dense_h(500, 600), Fault::outside_region},
        {"dense fluid below the region 2/3 boundary", dense_h(100, 650), Fault::outside_region},
        {"dense fluid inside the two-phase dome", dense_h(322, 640), Fault::outside_region},
        {"dense fluid at a negative density", dense_h(-1, 650), Fault::outside_region},
        {"dense fluid at NaN kg/m3", dense_h(nan, 650), Fault::not_a_number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.fault, c.fault);
        EXPECT_FALSE(c.result.ok());
        EXPECT_TRUE(std::isnan(c.result.value));
    }
}

}  // namespace
}  // namespace halmor::test
