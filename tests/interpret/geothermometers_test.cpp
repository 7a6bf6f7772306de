// Solute geothermometers and ternary coordinates of one water. Every expected
// temperature was worked by hand (log10 to eight places, then the division);
// the working is beside each case.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interpret/geothermometers.hpp"
#include "interpret/ternary.hpp"

namespace halmor::test {
namespace {

// A copy: callers pass the temporary that geothermometers() returns.
Geothermometer find(const std::vector<Geothermometer>& all, std::string_view id) {
    for (const Geothermometer& g : all)
        if (g.id == id) return g;
    throw std::runtime_error("no geothermometer " + std::string(id));
}

SoluteMgKg silica(double sio2) {
    SoluteMgKg w;
    w.sio2 = sio2;
    return w;
}

SoluteMgKg na_k_mg_ca(std::optional<double> na, std::optional<double> k, std::optional<double> mg,
                      std::optional<double> ca) {
    SoluteMgKg w;
    w.na = na;
    w.k = k;
    w.mg = mg;
    w.ca = ca;
    return w;
}

TEST(Geothermometers, AllSevenInTheirOrderWithTheirDescriptions) {
    const auto all = geothermometers({});
    // The equations as published, which the written equation (made from the
    // coefficients the temperature uses) must state.
    const std::vector<std::pair<std::string, std::string>> ids = {
        {"quartz_no_steam_loss", "t = 1309 / (5.19 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"quartz_max_steam_loss", "t = 1522 / (5.75 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"chalcedony", "t = 1032 / (4.69 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"na_k_fournier_1979", "t = 1217 / (1.483 + log10(Na/K)) - 273.15, Na and K in mg/kg"},
        {"na_k_giggenbach_1988", "t = 1390 / (1.75 + log10(Na/K)) - 273.15, Na and K in mg/kg"},
        {"k_mg_giggenbach_1988", "t = 4410 / (14.0 - log10(K^2/Mg)) - 273.15, K and Mg in mg/kg"},
        {"na_k_ca_fournier_truesdell_1973",
         "t = 1647 / (log10(Na/K) + beta (log10(sqrt(Ca)/Na) + 2.06) + 2.47) - 273.15, Na, K and Ca in mg/kg; "
         "beta = 4/3, or 1/3 when beta = 4/3 gives above 100 C or when log10(sqrt(Ca)/Na) + 2.06 is negative"}};
    ASSERT_EQ(all.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].first);
        EXPECT_EQ(all[i].id, ids[i].first);
        EXPECT_FALSE(all[i].name.empty());
        EXPECT_EQ(all[i].equation, ids[i].second);
        EXPECT_FALSE(all[i].source.empty());
        EXPECT_FALSE(all[i].validity.empty());
        EXPECT_LT(all[i].valid_from_c, all[i].valid_to_c);
    }
}

TEST(Geothermometers, EachEquationAtHandComputedPoints) {
    struct Case {
        const char* id;
        SoluteMgKg water;
        double t;
        bool outside;
    };
    const Case cases[] = {
        // log10 300 = 2.47712125; 5.19 - 2.47712125 = 2.71287875; 1309 / 2.71287875 = 482.51327 K
        {"quartz_no_steam_loss", silica(300.0), 209.36, false},
        // log10 1000 = 3; 1309 / 2.19 = 597.71689 K = 324.57 C, above 250 C
        {"quartz_no_steam_loss", silica(1000.0), 324.57, true},
        // 5.75 - 2.47712125 = 3.27287875; 1522 / 3.27287875 = 465.03403 K
        {"quartz_max_steam_loss", silica(300.0), 191.88, false},
        // 200000 mg/kg: log10 = 5.30103000; 1522 / 0.44897000 = 3389.98 K, far above 250 C
        {"quartz_max_steam_loss", silica(200000.0), 3116.83, true},
        // 4.69 - 2 = 2.69; 1032 / 2.69 = 383.64312 K
        {"chalcedony", silica(100.0), 110.49, false},
        // Na/K = 10: 1217 / 2.483 = 490.13290 K
        {"na_k_fournier_1979", na_k_mg_ca(1000.0, 100.0, {}, {}), 216.98, false},
        // Na/K = 100: 1217 / 3.483 = 349.41143 K = 76.26 C, below 180 C
        {"na_k_fournier_1979", na_k_mg_ca(2000.0, 20.0, {}, {}), 76.26, true},
        // Na/K = 10: 1390 / 2.75 = 505.45455 K
        {"na_k_giggenbach_1988", na_k_mg_ca(1000.0, 100.0, {}, {}), 232.30, false},
        // K^2/Mg = 10000: 4410 / (14 - 4) = 441 K
        {"k_mg_giggenbach_1988", na_k_mg_ca({}, 100.0, 1.0, {}), 167.85, false},
        // K^2/Mg = 10: 4410 / 13 = 339.23077 K
        {"k_mg_giggenbach_1988", na_k_mg_ca({}, 10.0, 10.0, {}), 66.08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + (" at " + std::to_string(c.t)));
        const Geothermometer g = find(geothermometers(c.water), c.id);
        ASSERT_TRUE(g.t_celsius.has_value()) << g.reason;
        EXPECT_NEAR(*g.t_celsius, c.t, 0.005);
        EXPECT_EQ(g.outside_range, c.outside);
        EXPECT_TRUE(g.reason.empty());
        EXPECT_FALSE(g.beta.has_value());
    }
}

TEST(Geothermometers, BadInputsLeaveABlankWithTheReason) {
    struct Case {
        const char* what;
        SoluteMgKg water;
        const char* id;
        const char* reason;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SoluteMgKg nothing{};
    const Case cases[] = {
        {"nothing analysed", nothing, "quartz_no_steam_loss", "SiO2 missing"},
        {"nothing analysed", nothing, "na_k_giggenbach_1988", "Na missing; K missing"},
        {"nothing analysed", nothing, "k_mg_giggenbach_1988", "K missing; Mg missing"},
        {"nothing analysed", nothing, "na_k_ca_fournier_truesdell_1973", "Na missing; K missing; Ca missing"},
        {"Mg missing", na_k_mg_ca(1000.0, 100.0, {}, 20.0), "k_mg_giggenbach_1988", "Mg missing"},
        {"K zero", na_k_mg_ca(1000.0, 0.0, 1.0, 20.0), "na_k_fournier_1979", "K is zero"},
        {"K zero", na_k_mg_ca(1000.0, 0.0, 1.0, 20.0), "k_mg_giggenbach_1988", "K is zero"},
        {"Mg zero", na_k_mg_ca(1000.0, 100.0, 0.0, 20.0), "k_mg_giggenbach_1988", "Mg is zero"},
        {"Na zero", na_k_mg_ca(0.0, 100.0, 1.0, 20.0), "na_k_giggenbach_1988", "Na is zero"},
        {"Ca zero", na_k_mg_ca(1000.0, 100.0, 1.0, 0.0), "na_k_ca_fournier_truesdell_1973", "Ca is zero"},
        {"Na negative", na_k_mg_ca(-5.0, 100.0, 1.0, 20.0), "na_k_fournier_1979", "Na is negative"},
        {"SiO2 not a number", silica(nan), "chalcedony", "SiO2 is not a finite number"},
        {"SiO2 zero", silica(0.0), "quartz_max_steam_loss", "SiO2 is zero"},
        // log10 200000 = 5.30103 exceeds 5.19 and 4.69.
        {"SiO2 beyond the equation", silica(200000.0), "quartz_no_steam_loss", "denominator not positive"},
        {"SiO2 beyond the equation", silica(200000.0), "chalcedony", "denominator not positive"},
        // Na/K = 0.01: 1.483 - 2 and 1.75 - 2 are negative.
        {"Na/K tiny", na_k_mg_ca(1.0, 100.0, {}, {}), "na_k_fournier_1979", "denominator not positive"},
        {"Na/K tiny", na_k_mg_ca(1.0, 100.0, {}, {}), "na_k_giggenbach_1988", "denominator not positive"},
        // K^2/Mg = 1e16: 14 - 16 is negative.
        {"K^2/Mg huge", na_k_mg_ca({}, 1.0e7, 0.01, {}), "k_mg_giggenbach_1988", "denominator not positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.id);
        const Geothermometer g = find(geothermometers(c.water), c.id);
        EXPECT_FALSE(g.t_celsius.has_value());
        EXPECT_EQ(g.reason, c.reason);
        EXPECT_FALSE(g.outside_range);
    }
}

TEST(Geothermometers, MissingSpeciesBlanksOnlyItsEquations) {
    // Everything but Mg: only K/Mg is blank.
    SoluteMgKg w = na_k_mg_ca(1000.0, 100.0, {}, 20.0);
    w.sio2 = 300.0;
    for (const Geothermometer& g : geothermometers(w)) {
        SCOPED_TRACE(g.id);
        EXPECT_EQ(g.t_celsius.has_value(), g.id != "k_mg_giggenbach_1988");
    }
}

TEST(Geothermometers, NaKCaChoosesBetaBothWays) {
    struct Case {
        const char* what;
        double na, k, ca;
        std::optional<double> t;
        double beta;
        bool outside;
        const char* reason;
    };
    const Case cases[] = {
        // Na/K = 5: log 0.69897000; sqrt(100)/100 = 0.1: log -1, + 2.06 = 1.06 >= 0.
        // beta 4/3: 0.69897 + 1.41333 + 2.47 = 4.58230; 1647 / 4.58230 = 359.4265 K = 86.28 C,
        // not above 100 C: 4/3 stands.
        {"4/3 below 100 C", 100.0, 20.0, 100.0, 86.28, 4.0 / 3.0, false, ""},
        // Na/K = 2: log 0.30103000; sqrt(4)/100 = 0.02: log -1.69897, + 2.06 = 0.36103.
        // beta 4/3: 0.30103 + 0.48137 + 2.47 = 3.25240 -> 506.39 K = 233.24 C, above 100 C;
        // beta 1/3: 0.30103 + 0.12034 + 2.47 = 2.89137 -> 569.63 K = 296.48 C.
        {"4/3 above 100 C", 100.0, 50.0, 4.0, 296.48, 1.0 / 3.0, false, ""},
        // Na/K = 500: log 2.69897000; sqrt(400)/5000 = 0.004: log -2.39794, + 2.06 = -0.33794.
        // beta 4/3 would give 2.69897 - 0.45059 + 2.47 = 4.71838 -> 75.91 C, below 100 C,
        // but the Ca term is negative: beta 1/3: 2.69897 - 0.11265 + 2.47 = 5.05632
        // -> 325.73 K = 52.58 C.
        {"Ca term negative", 5000.0, 10.0, 400.0, 52.58, 1.0 / 3.0, false, ""},
        // Na/K = 0.01: log -2; sqrt(1)/1: log 0, + 2.06 = 2.06. beta 4/3: 3.21667 -> 239 C;
        // beta 1/3: -2 + 0.68667 + 2.47 = 1.15667 -> 1423.92 K = 1150.77 C, above 340 C.
        {"computed and out of range", 1.0, 100.0, 1.0, 1150.77, 1.0 / 3.0, true, ""},
        // Na/K = 0.0001: log -4. beta 4/3: 1.21667 -> far above 100 C;
        // beta 1/3: -4 + 0.68667 + 2.47 = -0.84333, not positive.
        {"1/3 denominator negative", 1.0, 10000.0, 1.0, std::nullopt, 1.0 / 3.0, false,
         "denominator not positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Geothermometer g =
            find(geothermometers(na_k_mg_ca(c.na, c.k, {}, c.ca)), "na_k_ca_fournier_truesdell_1973");
        ASSERT_EQ(g.t_celsius.has_value(), c.t.has_value()) << g.reason;
        if (c.t) {
            EXPECT_NEAR(*g.t_celsius, *c.t, 0.005);
        }
        ASSERT_TRUE(g.beta.has_value());
        EXPECT_DOUBLE_EQ(*g.beta, c.beta);
        EXPECT_EQ(g.outside_range, c.outside);
        EXPECT_EQ(g.reason, c.reason);
    }
}

// The original molal form: log10(mNa/mK) + beta log10(sqrt(mCa)/mNa) + 2.24 = 1647 / T,
// with beta = 4/3, or 1/3 when log10(sqrt(mCa)/mNa) < 0 or when 4/3 gives above 100 C.
double na_k_ca_molal(double m_na, double m_k, double m_ca) {
    const double lnak = std::log10(m_na / m_k);
    const double lca = std::log10(std::sqrt(m_ca) / m_na);
    double t = 1647.0 / (lnak + 4.0 / 3.0 * lca + 2.24) - 273.15;
    if (lca < 0.0 || t > 100.0) t = 1647.0 / (lnak + lca / 3.0 + 2.24) - 273.15;
    return t;
}

TEST(Geothermometers, NaKCaInMgPerKgAgreesWithTheMolalForm) {
    // Dilute waters, so mg/kg of solution is taken as mg/kg of water; molality =
    // mg/kg / (1000 x molar mass): Na 22.98977, K 39.0983, Ca 40.078 g/mol.
    // Water 1, Na 1000, K 150, Ca 20 mg/kg: mNa = 0.0434976, mK = 0.00383648,
    // mCa = 0.000499027; log10(mNa/mK) = 1.054532, log10(sqrt(mCa)/mNa) = -0.289403
    // (negative: beta 1/3); 1.054532 - 0.096468 + 2.24 = 3.198064 -> 514.9990 K = 241.85 C.
    // Water 2, Na 100, K 20, Ca 100 mg/kg: log10(mNa/mK) = 0.929593, log10(sqrt(mCa)/mNa)
    // = 1.060082; beta 4/3: 0.929593 + 1.413442 + 2.24 = 4.583035 -> 359.369 K = 86.22 C.
    // The mg/kg constants round log10(M_K/M_Na) + 2.24 = 2.470623 to 2.47 and
    // log10(M_Na sqrt(1000) / sqrt(M_Ca)) = 2.060082 to 2.06: at most 7e-4 in the
    // denominator, T^2 / 1647 x 7e-4 = 0.12 K at 515 K.
    struct Case {
        double na, k, ca, t_by_hand;
    };
    const Case cases[] = {{1000.0, 150.0, 20.0, 241.85}, {100.0, 20.0, 100.0, 86.22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.na);
        const double m_na = c.na / (1000.0 * 22.98977);
        const double m_k = c.k / (1000.0 * 39.0983);
        const double m_ca = c.ca / (1000.0 * 40.078);
        const double molal = na_k_ca_molal(m_na, m_k, m_ca);
        EXPECT_NEAR(molal, c.t_by_hand, 0.005);
        const Geothermometer g =
            find(geothermometers(na_k_mg_ca(c.na, c.k, {}, c.ca)), "na_k_ca_fournier_truesdell_1973");
        ASSERT_TRUE(g.t_celsius.has_value());
        EXPECT_NEAR(*g.t_celsius, molal, 0.15);
    }
}

TEST(Geothermometers, TernaryCoordinatesNormaliseToOneHundred) {
    // Na/1000 = 1, K/100 = 1, sqrt(4) = 2: sum 4.
    const auto nkm = na_k_mg(na_k_mg_ca(1000.0, 100.0, 4.0, {}));
    ASSERT_TRUE(nkm.has_value());
    EXPECT_DOUBLE_EQ(nkm->a, 25.0);
    EXPECT_DOUBLE_EQ(nkm->b, 25.0);
    EXPECT_DOUBLE_EQ(nkm->c, 50.0);

    // 100 + 300 + 100 = 500.
    SoluteMgKg anions;
    anions.cl = 100.0;
    anions.so4 = 300.0;
    anions.hco3 = 100.0;
    const auto csh = cl_so4_hco3(anions);
    ASSERT_TRUE(csh.has_value());
    EXPECT_DOUBLE_EQ(csh->a, 20.0);
    EXPECT_DOUBLE_EQ(csh->b, 60.0);
    EXPECT_DOUBLE_EQ(csh->c, 20.0);

    // A share of zero is a point on a side: Mg = 0 with Na/1000 = 3, K/100 = 1.
    const auto on_side = na_k_mg(na_k_mg_ca(3000.0, 100.0, 0.0, {}));
    ASSERT_TRUE(on_side.has_value());
    EXPECT_DOUBLE_EQ(on_side->a, 75.0);
    EXPECT_DOUBLE_EQ(on_side->b, 25.0);
    EXPECT_DOUBLE_EQ(on_side->c, 0.0);
}

TEST(Geothermometers, TernaryNeedsAllThreeAndANonZeroSum) {
    EXPECT_FALSE(na_k_mg(na_k_mg_ca(1000.0, 100.0, {}, {})).has_value());
    EXPECT_FALSE(na_k_mg(na_k_mg_ca(0.0, 0.0, 0.0, {})).has_value());
    EXPECT_FALSE(na_k_mg(na_k_mg_ca(1000.0, -1.0, 4.0, {})).has_value());
    SoluteMgKg anions;
    anions.cl = 100.0;
    anions.so4 = 300.0;
    EXPECT_FALSE(cl_so4_hco3(anions).has_value());
    anions.cl = anions.so4 = anions.hco3 = 0.0;
    EXPECT_FALSE(cl_so4_hco3(anions).has_value());
}

}  // namespace
}  // namespace halmor::test
