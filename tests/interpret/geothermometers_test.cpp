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

// The silica geothermometers alone (the reservoir's): the nine of silica in
// their order, each the figure and flags the whole set gives, also where the
// rules between them flag a pair (chalcedony above quartz past about 670 mg/kg;
// at 1000 mg/kg chalcedony is 1032 / (4.69 - 3) - 273.15 = 337.5 C, outside its range too).
TEST(Geothermometers, TheSilicaOnesAloneAreThoseOfTheWholeSet) {
    const std::vector<std::string_view> ids = {
        "quartz_no_steam_loss",          "quartz_max_steam_loss",           "chalcedony",
        "quartz_fournier_potter_1982",   "amorphous_silica_fournier_1977",  "alpha_cristobalite_fournier_1977",
        "beta_cristobalite_fournier_1977", "quartz_arnorsson_1983",         "chalcedony_arnorsson_1983"};
    for (const double sio2 : {40.0, 300.0, 1000.0}) {
        const auto all = geothermometers(silica(sio2));
        const auto some = geothermometers(silica(sio2), Thermometer::silica);
        ASSERT_EQ(some.size(), ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_EQ(some[k].id, ids[k]);
            const Geothermometer whole = find(all, ids[k]);
            EXPECT_EQ(some[k].t_celsius, whole.t_celsius) << ids[k];
            EXPECT_EQ(some[k].flags, whole.flags) << ids[k] << " at " << sio2;
        }
    }
    EXPECT_EQ(find(geothermometers(silica(1000.0), Thermometer::silica), "chalcedony").flags,
              (std::vector<std::string_view>{kOutsideRange, kChalcedonyAboveQuartz}));
}

TEST(Geothermometers, AllSeventeenInTheirOrderWithTheirDescriptions) {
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
         "beta = 4/3, or 1/3 when beta = 4/3 gives above 100 C or when log10(sqrt(Ca)/Na) + 2.06 is negative"},
        {"quartz_fournier_potter_1982",
         "t = -42.198 + 0.28831 SiO2 - 0.00036686 SiO2^2 + 3.1665e-07 SiO2^3 + 77.034 log10 SiO2, SiO2 in mg/kg"},
        {"amorphous_silica_fournier_1977", "t = 731 / (4.52 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"alpha_cristobalite_fournier_1977", "t = 1000 / (4.78 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"beta_cristobalite_fournier_1977", "t = 781 / (4.51 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"quartz_arnorsson_1983", "t = 1164 / (4.9 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"chalcedony_arnorsson_1983", "t = 1112 / (4.91 - log10 SiO2) - 273.15, SiO2 in mg/kg"},
        {"na_k_arnorsson_1983",
         "t = 933 / (0.993 + log10(Na/K)) - 273.15 over 25-250 C; t = 1319 / (1.699 + log10(Na/K)) - 273.15 over "
         "250-350 C, used where the first gives above 250 C; Na and K in mg/kg"},
        {"na_k_truesdell_1976", "t = 856 / (0.857 + log10(Na/K)) - 273.15, Na and K in mg/kg"},
        {"na_k_tonani_1980", "t = 883 / (0.78 + log10(Na/K)) - 273.15, Na and K in mg/kg"},
        {"na_k_nieva_1987", "t = 1178 / (1.47 + log10(Na/K)) - 273.15, Na and K in mg/kg"}};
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
        // The ten others, each from its published equation, worked with /usr/bin/python3's
        // math.log10 (t = a / (b - log10 S) - 273.15 and so on), at a point inside and
        // one outside its range. Fournier and Potter: -42.198 + 0.28831 S - 3.6686e-4 S^2
        // + 3.1665e-7 S^3 + 77.034 log10 S.
        {"quartz_fournier_potter_1982", silica(300.0), 210.6497, false},
        {"quartz_fournier_potter_1982", silica(5.0), 13.0789, true},     // below 20 C
        {"quartz_fournier_potter_1982", silica(1000.0), 427.0040, true},  // above 330 C
        {"amorphous_silica_fournier_1977", silica(300.0), 84.6784, false},   // 731 / (4.52 - 2.47712)
        {"alpha_cristobalite_fournier_1977", silica(300.0), 161.0891, false},  // 1000 / (4.78 - ...)
        {"beta_cristobalite_fournier_1977", silica(700.0), 195.9467, false},   // 781 / (4.51 - 2.84510)
        {"quartz_arnorsson_1983", silica(100.0), 128.2293, false},      // 1164 / 2.90
        {"quartz_arnorsson_1983", silica(700.0), 293.3004, true},       // above 180 C
        {"chalcedony_arnorsson_1983", silica(300.0), 183.9217, true},   // 1112 / (4.91 - 2.47712), above 180
        {"chalcedony_arnorsson_1983", silica(100.0), 108.9806, false},  // 1112 / 2.91
        // Na/K = 10 (log 1): Truesdell 856 / 1.857, Tonani 883 / 1.780, Nieva 1178 / 2.470.
        {"na_k_truesdell_1976", na_k_mg_ca(1000.0, 100.0, {}, {}), 187.8085, false},
        {"na_k_tonani_1980", na_k_mg_ca(1000.0, 100.0, {}, {}), 222.9174, false},
        {"na_k_nieva_1987", na_k_mg_ca(1000.0, 100.0, {}, {}), 203.7731, false},
        // Na/K = 20: Truesdell 856 / (0.857 + 1.30103) = 396.66 K, below 180 C.
        {"na_k_truesdell_1976", na_k_mg_ca(2000.0, 100.0, {}, {}), 123.5081, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + (" at " + std::to_string(c.t)));
        const Geothermometer g = find(geothermometers(c.water), c.id);
        ASSERT_TRUE(g.t_celsius.has_value()) << g.reason;
        EXPECT_NEAR(*g.t_celsius, c.t, 0.005);
        EXPECT_EQ(g.outside_range, c.outside);
        EXPECT_EQ(flag_text(g).starts_with("outside range"), c.outside);
        EXPECT_TRUE(g.reason.empty());
        EXPECT_FALSE(g.beta.has_value());
    }
}

// Arnorsson's Na/K has two forms: 933 / (0.993 + log10(Na/K)) over 25-250 C,
// and 1319 / (1.699 + log10(Na/K)) where the first gives above 250 C.
TEST(Geothermometers, ArnorssonNaKTakesTheFormOfItsRange) {
    struct Case {
        double na_over_k;
        double t;  // worked with /usr/bin/python3 from the two equations
        const char* form;
        bool outside;
    };
    const Case cases[] = {
        // Na/K 10: first form 933 / 1.993 = 468.14 K = 194.99 C, within 25-250 C.
        {10.0, 194.9885, "25-250 C form", false},
        // Na/K 5: the first gives 278.28 C, above 250: the second, 1319 / (1.699 + 0.69897) = 276.90 C.
        {5.0, 276.8986, "250-350 C form", false},
        // Na/K 1.5: the second gives 430.28 C, above 350 C.
        {1.5, 430.2824, "250-350 C form", true},
        // Na/K 0.1: 0.993 - 1 is not positive (the first would be unbounded): the second,
        // 1319 / 0.699 = 1886.98 K.
        {0.1, 1613.8324, "250-350 C form", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.na_over_k);
        const Geothermometer g = find(geothermometers(na_k_mg_ca(100.0 * c.na_over_k, 100.0, {}, {})),
                                      "na_k_arnorsson_1983");
        ASSERT_TRUE(g.t_celsius.has_value()) << g.reason;
        EXPECT_NEAR(*g.t_celsius, c.t, 0.005);
        EXPECT_EQ(g.form, c.form);
        EXPECT_EQ(g.outside_range, c.outside);
    }
}

// Giggenbach's maturity index 0.315 log10(K^2/Mg) - log10(K/Na), by hand.
TEST(Geothermometers, MaturityIndexAndClass) {
    struct Case {
        double na, k, mg;
        double index;
        const char* klass;
    };
    const Case cases[] = {
        {1000.0, 100.0, 1.0, 0.315 * 4 + 1, "partial equilibration"},   // 2.26
        {1000.0, 100.0, 0.01, 0.315 * 6 + 1, "full equilibrium"},       // 2.89
        {100.0, 10.0, 10.0, 0.315 * 1 + 1, "immature"},                 // 1.315
        {10000.0, 100.0, 10000.0, 2.0, "partial equilibration"},        // 0.315 x 0 + 2: 2.0 is not immature
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Maturity m = maturity(na_k_mg_ca(c.na, c.k, c.mg, {}));
        ASSERT_TRUE(m.index.has_value()) << m.reason;
        EXPECT_NEAR(*m.index, c.index, 1e-12);
        EXPECT_EQ(m.klass, c.klass);
    }
    SoluteMgKg w = na_k_mg_ca(1000.0, 100.0, {}, {});
    w.mg = not_analysed_solute();
    const Maturity blank = maturity(w);
    EXPECT_FALSE(blank.index.has_value());
    EXPECT_EQ(blank.reason, "Mg not analysed");
    EXPECT_EQ(blank.klass, "");
}

std::string flags_of(const SoluteMgKg& w, std::string_view id) { return flag_text(find(geothermometers(w), id)); }

// The rules of applicability, each flag on the figures it concerns and on no
// other, and a figure with several flags.
TEST(Geothermometers, FlagsTellWhenAFigureDoesNotApply) {
    // A cold, Mg-rich lake water: Na 20, K 4, Mg 10 mg/kg: index 0.315 log10(1.6) - log10(0.2)
    // = 0.0643 + 0.699 = 0.763, immature. Na/K 5: Giggenbach 1390 / 2.44897 - 273.15 = 294.44 C.
    SoluteMgKg lake = na_k_mg_ca(20.0, 4.0, 10.0, {});
    for (const char* id : {"na_k_fournier_1979", "na_k_giggenbach_1988", "na_k_arnorsson_1983",
                           "na_k_truesdell_1976", "na_k_tonani_1980", "na_k_nieva_1987"}) {
        SCOPED_TRACE(id);
        EXPECT_NE(flags_of(lake, id).find("immature water"), std::string::npos);
    }
    EXPECT_EQ(flags_of(lake, "na_k_giggenbach_1988"), "immature water");
    // K/Mg, the cool waters' thermometer, carries no maturity flag: 4410 / (14 - log10 1.6)
    // - 273.15 = 46.51 C, only below its range.
    EXPECT_EQ(flags_of(lake, "k_mg_giggenbach_1988"), "outside range");

    // Ca-rich by the molalities: sqrt(0.0002) / 0.01 = 1.41 > 1; with 0.0435 mol/kgw of Na,
    // sqrt(0.0005) / 0.0435 = 0.51: not.
    SoluteMgKg hot = na_k_mg_ca(1000.0, 100.0, 0.01, 20.0);  // index 2.89: mature
    hot.na_molal = 0.01;
    hot.ca_molal = 0.0002;
    EXPECT_EQ(flags_of(hot, "na_k_fournier_1979"), "Ca-rich: Na/K not applicable");
    EXPECT_EQ(flags_of(hot, "na_k_ca_fournier_truesdell_1973"), "");  // Na-K-Ca is made for them
    hot.na_molal = 0.0435;
    hot.ca_molal = 0.0005;
    EXPECT_EQ(flags_of(hot, "na_k_fournier_1979"), "");
    hot.ca_molal.reset();  // not known: not judged
    EXPECT_EQ(flags_of(hot, "na_k_fournier_1979"), "");

    // Both rules and the range on one figure: Na/K 5 immature (lake) and Ca-rich; Tonani
    // 883 / (0.780 + 0.69897) - 273.15 = 323.89 C, above 350? no: within; Na/K 3 (Na 12):
    // 883 / (0.780 + 0.47712) - 273.15 = 429.25 C, above 350 C.
    SoluteMgKg all = na_k_mg_ca(12.0, 4.0, 10.0, {});
    all.na_molal = 0.0005;
    all.ca_molal = 0.001;  // sqrt(0.001) / 0.0005 = 63
    EXPECT_EQ(flags_of(all, "na_k_tonani_1980"), "outside range; immature water; Ca-rich: Na/K not applicable");

    // Maximum steam loss below 100 C: 1522 / (5.75 - log10 30) - 273.15 = 83.05 C; 40 mg/kg: 93.78 C;
    // 60 mg/kg: 1522 / (5.75 - 1.77815) = 383.20 K = 110.05 C.
    EXPECT_EQ(flags_of(silica(30.0), "quartz_max_steam_loss"), "below 100 C: no steam can have left");
    EXPECT_EQ(flags_of(silica(60.0), "quartz_max_steam_loss"), "");
    EXPECT_EQ(flags_of(silica(30.0), "quartz_no_steam_loss"), "");

    // Chalcedony above quartz (Fournier 1977) where 1032 / (4.69 - x) = 1309 / (5.19 - x),
    // x = (1309 x 4.69 - 1032 x 5.19) / 277 = 2.82719, SiO2 = 671.71 mg/kg: at 671 the quartz
    // is 280.742 C and the chalcedony 280.713 C; at 673, 281.045 and 281.097 C.
    EXPECT_EQ(flags_of(silica(671.0), "chalcedony"), "outside range");
    EXPECT_EQ(flags_of(silica(673.0), "chalcedony"), "outside range; chalcedony above quartz");
    EXPECT_EQ(flags_of(silica(673.0), "quartz_no_steam_loss"), "outside range; chalcedony above quartz");
    EXPECT_EQ(flags_of(silica(673.0), "chalcedony_arnorsson_1983"), "outside range");
}

TEST(Geothermometers, NotAnalysedIsNeverZero) {
    SoluteMgKg w = na_k_mg_ca(1000.0, 100.0, {}, 20.0);
    w.mg = not_analysed_solute();
    w.sio2 = 300.0;
    EXPECT_EQ(find(geothermometers(w), "k_mg_giggenbach_1988").reason, "Mg not analysed");
    EXPECT_FALSE(na_k_mg(w).has_value());
    EXPECT_EQ(na_k_mg_gap(w), "Mg not analysed");
    // Analysed and absent is a point on the Na-K side.
    w.mg = 0.0;
    EXPECT_TRUE(na_k_mg(w).has_value());
    EXPECT_EQ(na_k_mg_gap(w), "");
    SoluteMgKg anions;
    anions.cl = 100.0;
    anions.hco3 = not_analysed_solute();
    EXPECT_EQ(cl_so4_hco3_gap(anions), "SO4 missing; HCO3 not analysed");
    anions.so4 = 0.0;
    anions.hco3 = 0.0;
    anions.cl = 0.0;
    EXPECT_EQ(cl_so4_hco3_gap(anions), "Cl, SO4 and HCO3 are all zero");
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
