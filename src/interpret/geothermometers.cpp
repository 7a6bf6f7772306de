#include "interpret/geothermometers.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "io/text.hpp"

namespace halmor {
namespace {

// What a geothermometer says about itself, and the coefficients of its
// equation: one table, each coefficient stated once, which both the
// temperature and the written equation read.
//
// The ranges of validity are the ones stated with each equation; where the
// quoted ranges differ, the narrower one is taken, so that a figure is
// rather flagged once too often than passed as sound when the equation was
// never meant for it:
// - Fournier's (1977) silica equations (quartz with and without steam loss,
//   chalcedony, amorphous silica, the cristobalites): 0-250 C. Above about
//   250 C these fits part from the measured solubilities. Which silica phase
//   controls a water is the geochemist's judgement, and no range can express
//   it, so no narrower bound is invented at the cool end.
// - Fournier and Potter's (1982) quartz polynomial: 20-330 C, its fit.
// - Arnorsson's (1983) quartz and chalcedony: 25-180 C, the waters fitted.
// - Na/K of Fournier, Giggenbach, Truesdell, Tonani, Nieva and Nieva:
//   180-350 C. The ratio is set by feldspar exchange only in hot reservoirs
//   and gives too high figures for cool waters; the quoted floors run from
//   150 to 180 C and the higher is taken. The calibrating well waters end at
//   about 350 C.
// - Arnorsson's (1983) Na/K: two forms, 25-250 C and 250-350 C; the first is
//   used over its range and the second where the first gives above 250 C.
// - K/Mg: 50-300 C. The ratio re-equilibrates fast and is the thermometer for
//   cooler waters; its calibrating assemblage is not used above about 300 C.
// - Na-K-Ca: 4-340 C, the temperatures of the waters the equation was fitted
//   on. No Mg correction is applied: a Mg-rich water gives too high a figure
//   here, and K/Mg is the one to read for it.
enum class Form {
    silica,             // t = a / (b - log10 SiO2) - 273.15
    silica_polynomial,  // Fournier and Potter's quartz
    na_k,               // t = a / (b + log10(Na/K)) - 273.15
    na_k_two_forms,     // na_k over [from, switch], high past it
    k_mg,               // t = a / (b - log10(K^2/Mg)) - 273.15
    na_k_ca,            // Fournier and Truesdell's, with its beta
};

struct Entry {
    std::string_view id, name, source;
    double from_c, to_c;
    Form form;
    Ratio fit{};
    Ratio high{};  // na_k_two_forms: the form past switch_c
    double switch_c = 0.0;
};

constexpr std::array<Entry, 17> kTable{{
    {"quartz_no_steam_loss", "Quartz, no steam loss", "Fournier 1977", 0, 250, Form::silica, {1309.0, 5.19}},
    {"quartz_max_steam_loss", "Quartz, maximum steam loss", "Fournier 1977", 0, 250, Form::silica, {1522.0, 5.75}},
    {"chalcedony", "Chalcedony", "Fournier 1977", 0, 250, Form::silica, {1032.0, 4.69}},
    {"na_k_fournier_1979", "Na/K (Fournier)", "Fournier 1979", 180, 350, Form::na_k, {1217.0, 1.483}},
    {"na_k_giggenbach_1988", "Na/K (Giggenbach)", "Giggenbach 1988", 180, 350, Form::na_k, kNaKGiggenbachFit},
    {"k_mg_giggenbach_1988", "K/Mg (Giggenbach)", "Giggenbach 1988", 50, 300, Form::k_mg, kKMgGiggenbachFit},
    {"na_k_ca_fournier_truesdell_1973", "Na-K-Ca", "Fournier and Truesdell 1973", 4, 340, Form::na_k_ca},
    {"quartz_fournier_potter_1982", "Quartz (Fournier and Potter)", "Fournier and Potter 1982", 20, 330,
     Form::silica_polynomial},
    {"amorphous_silica_fournier_1977", "Amorphous silica", "Fournier 1977", 0, 250, Form::silica, {731.0, 4.52}},
    {"alpha_cristobalite_fournier_1977", "Alpha-cristobalite", "Fournier 1977", 0, 250, Form::silica, {1000.0, 4.78}},
    {"beta_cristobalite_fournier_1977", "Beta-cristobalite", "Fournier 1977", 0, 250, Form::silica, {781.0, 4.51}},
    {"quartz_arnorsson_1983", "Quartz (Arnorsson)", "Arnorsson et al. 1983", 25, 180, Form::silica, {1164.0, 4.90}},
    {"chalcedony_arnorsson_1983",
     "Chalcedony (Arnorsson)",
     "Arnorsson et al. 1983",
     25,
     180,
     Form::silica,
     {1112.0, 4.91}},
    {"na_k_arnorsson_1983",
     "Na/K (Arnorsson)",
     "Arnorsson et al. 1983",
     25,
     350,
     Form::na_k_two_forms,
     {933.0, 0.993},
     {1319.0, 1.699},
     250},
    {"na_k_truesdell_1976", "Na/K (Truesdell)", "Truesdell 1976", 180, 350, Form::na_k, {856.0, 0.857}},
    {"na_k_tonani_1980", "Na/K (Tonani)", "Tonani 1980", 180, 350, Form::na_k, {883.0, 0.780}},
    {"na_k_nieva_1987", "Na/K (Nieva and Nieva)", "Nieva and Nieva 1987", 180, 350, Form::na_k, {1178.0, 1.470}},
}};

// Fournier and Potter's (1982) quartz: t = c0 + c1 S + c2 S^2 + c3 S^3 + c4 log10 S.
constexpr std::array<double, 5> kQuartzPolynomial{-42.198, 0.28831, -3.6686e-4, 3.1665e-7, 77.034};

// Fournier and Truesdell's (1973) Na-K-Ca equation for mg/kg.
constexpr double kNaKCaNumerator = 1647.0;
constexpr double kNaKCaCaTerm = 2.06;  // log10(sqrt(Ca)/Na) + 2.06 is log10(sqrt(mCa)/mNa) in molalities
constexpr double kNaKCaConstant = 2.47;
constexpr double kBetaHot = 4.0 / 3.0;   // below the switch
constexpr double kBetaCool = 1.0 / 3.0;  // when 4/3 gives above kBetaSwitchC
constexpr double kBetaSwitchC = 100.0;

// The quartz figure for maximum steam loss assumes steam left at 100 C.
constexpr double kBoilingC = 100.0;

using io::shortest;

// ---- the written equations --------------------------------------------------

std::string range_text(double from, double to) { return shortest(from) + "-" + shortest(to) + " C"; }

std::string kelvin(const Ratio& f, std::string_view sign, std::string_view x) {
    return "t = " + shortest(f.a) + " / (" + with_point(f.b) + " " + std::string(sign) + " " + std::string(x) + ") - " +
           shortest(kZeroCelsius);
}

// "+ 0.28831 SiO2", "- 0.00036686 SiO2^2": a term with its sign.
std::string term(double c, std::string_view x) {
    return (c < 0.0 ? " - " : " + ") + shortest(std::fabs(c)) + (x.empty() ? "" : " " + std::string(x));
}

std::string polynomial_equation() {
    const auto& c = kQuartzPolynomial;
    return "t = " + shortest(c[0]) + term(c[1], "SiO2") + term(c[2], "SiO2^2") + term(c[3], "SiO2^3") +
           term(c[4], "log10 SiO2") + ", SiO2 in mg/kg";
}

std::string na_k_ca_equation() {
    return "t = " + shortest(kNaKCaNumerator) + " / (log10(Na/K) + beta (log10(sqrt(Ca)/Na) + " +
           shortest(kNaKCaCaTerm) + ") + " + shortest(kNaKCaConstant) + ") - " + shortest(kZeroCelsius) +
           ", Na, K and Ca in mg/kg; beta = 4/3, or 1/3 when beta = 4/3 gives above " + shortest(kBetaSwitchC) +
           " C or when log10(sqrt(Ca)/Na) + " + shortest(kNaKCaCaTerm) + " is negative";
}

std::string equation_of(const Entry& e) {
    switch (e.form) {
        case Form::silica: return kelvin(e.fit, "-", "log10 SiO2") + ", SiO2 in mg/kg";
        case Form::silica_polynomial: return polynomial_equation();
        case Form::na_k: return kelvin(e.fit, "+", "log10(Na/K)") + ", Na and K in mg/kg";
        case Form::na_k_two_forms:
            return kelvin(e.fit, "+", "log10(Na/K)") + " over " + range_text(e.from_c, e.switch_c) + "; " +
                   kelvin(e.high, "+", "log10(Na/K)") + " over " + range_text(e.switch_c, e.to_c) +
                   ", used where the first gives above " + shortest(e.switch_c) + " C; Na and K in mg/kg";
        case Form::k_mg: return kelvin(e.fit, "-", "log10(K^2/Mg)") + ", K and Mg in mg/kg";
        case Form::na_k_ca: return na_k_ca_equation();
    }
    return {};
}

std::string validity_of(const Entry& e) {
    if (e.form == Form::na_k_two_forms)
        return range_text(e.from_c, e.to_c) + " (" + range_text(e.from_c, e.switch_c) + " and " +
               range_text(e.switch_c, e.to_c) + " forms)";
    return range_text(e.from_c, e.to_c);
}

// The written equation and range of each entry of the table, made once.
struct Texts {
    std::string equation, validity;
};
const std::array<Texts, kTable.size()>& texts() {
    static const std::array<Texts, kTable.size()> made = [] {
        std::array<Texts, kTable.size()> t;
        for (std::size_t k = 0; k < kTable.size(); ++k) t[k] = {equation_of(kTable[k]), validity_of(kTable[k])};
        return t;
    }();
    return made;
}

Thermometer kind_of(const Entry& e) {
    return e.form == Form::silica || e.form == Form::silica_polynomial ? Thermometer::silica : Thermometer::cation;
}

Geothermometer described(const Entry& e) {
    const Texts& t = texts()[static_cast<std::size_t>(&e - kTable.data())];
    Geothermometer g;
    g.id = e.id;
    g.name = e.name;
    g.equation = t.equation;
    g.source = e.source;
    g.validity = t.validity;
    g.valid_from_c = e.from_c;
    g.valid_to_c = e.to_c;
    g.kind = kind_of(e);
    return g;
}

// ---- the temperatures -------------------------------------------------------

// Adds to `reason` why a concentration cannot enter a logarithm; true when it can.
bool usable(std::string_view species, const Solute& v, std::string& reason) {
    const std::string why = unusable_text(v, true);
    if (why.empty()) return true;
    if (!reason.empty()) reason += "; ";
    reason.append(species).append(why);
    return false;
}

// Sets the temperature numerator / denominator (K) in degrees C, or the reason
// when the denominator is not positive.
void set_kelvin_ratio(Geothermometer& g, double numerator, double denominator) {
    if (!(denominator > 0.0)) {
        g.reason = "denominator not positive";
        return;
    }
    g.t_celsius = numerator / denominator - kZeroCelsius;
}

// Logarithms of ratios are taken as differences of logarithms, which neither
// overflow nor underflow.
void silica(Geothermometer& g, const Entry& e, const SoluteMgKg& w) {
    if (!usable("SiO2", w.sio2, g.reason)) return;
    if (e.form == Form::silica) {
        set_kelvin_ratio(g, e.fit.a, e.fit.b - std::log10(*w.sio2));
        return;
    }
    const double s = *w.sio2;
    const auto& c = kQuartzPolynomial;
    const double t = c[0] + s * (c[1] + s * (c[2] + s * c[3])) + c[4] * std::log10(s);
    if (std::isfinite(t))
        g.t_celsius = t;
    else
        g.reason = "SiO2 beyond the equation";
}

void na_k(Geothermometer& g, const Entry& e, const SoluteMgKg& w) {
    const bool na = usable("Na", w.na, g.reason);
    const bool k = usable("K", w.k, g.reason);
    if (!(na && k)) return;
    const double log_na_k = std::log10(*w.na) - std::log10(*w.k);
    if (e.form == Form::na_k) {
        set_kelvin_ratio(g, e.fit.a, e.fit.b + log_na_k);
        return;
    }
    // The first form over its range; the second where the first gives above
    // its end, a denominator that is not positive (an unbounded figure) included.
    const double first = e.fit.b + log_na_k;
    const bool low = first > 0.0 && e.fit.a / first - kZeroCelsius <= e.switch_c;
    const Ratio& f = low ? e.fit : e.high;
    g.form = (low ? range_text(e.from_c, e.switch_c) : range_text(e.switch_c, e.to_c)) + " form";
    set_kelvin_ratio(g, f.a, f.b + log_na_k);
}

void k_mg(Geothermometer& g, const Entry& e, const SoluteMgKg& w) {
    const bool k = usable("K", w.k, g.reason);
    const bool mg = usable("Mg", w.mg, g.reason);
    if (k && mg) set_kelvin_ratio(g, e.fit.a, e.fit.b - (2.0 * std::log10(*w.k) - std::log10(*w.mg)));
}

void na_k_ca(Geothermometer& g, const SoluteMgKg& w) {
    const bool na = usable("Na", w.na, g.reason);
    const bool k = usable("K", w.k, g.reason);
    const bool ca = usable("Ca", w.ca, g.reason);
    if (!(na && k && ca)) return;

    const double log_na_k = std::log10(*w.na) - std::log10(*w.k);
    const double ca_term = 0.5 * std::log10(*w.ca) - std::log10(*w.na) + kNaKCaCaTerm;
    auto denominator = [&](double beta) { return log_na_k + beta * ca_term + kNaKCaConstant; };

    double beta = kBetaHot;
    if (ca_term < 0.0) {
        beta = kBetaCool;
    } else {
        // Whenever beta = 1/3 can be formed at all, beta = 4/3 gives a larger
        // denominator (ca_term >= 0); one that is not positive here is not
        // positive for 1/3 either, so no switch is tried.
        const double d43 = denominator(beta);
        if (d43 > 0.0 && kNaKCaNumerator / d43 - kZeroCelsius > kBetaSwitchC) beta = kBetaCool;
    }
    g.beta = beta;
    set_kelvin_ratio(g, kNaKCaNumerator, denominator(beta));
}

Geothermometer computed(const Entry& e, const SoluteMgKg& w) {
    Geothermometer g = described(e);
    switch (e.form) {
        case Form::silica:
        case Form::silica_polynomial: silica(g, e, w); break;
        case Form::na_k:
        case Form::na_k_two_forms: na_k(g, e, w); break;
        case Form::k_mg: k_mg(g, e, w); break;
        case Form::na_k_ca: na_k_ca(g, w); break;
    }
    if (g.t_celsius) {
        g.outside_range = *g.t_celsius < g.valid_from_c || *g.t_celsius > g.valid_to_c;
        if (g.outside_range) g.flags.push_back(kOutsideRange);
    }
    return g;
}

// ---- applicability ----------------------------------------------------------

bool is_na_k(const Geothermometer& g) { return g.id.starts_with("na_k_") && !g.id.starts_with("na_k_ca"); }

Geothermometer* by_id(std::vector<Geothermometer>& all, std::string_view id) {
    for (Geothermometer& g : all)
        if (g.id == id) return &g;
    return nullptr;
}

// A chalcedony figure above the quartz figure of the same source: both flagged.
void chalcedony_against_quartz(std::vector<Geothermometer>& all, std::string_view chalcedony, std::string_view quartz) {
    Geothermometer* c = by_id(all, chalcedony);
    Geothermometer* q = by_id(all, quartz);
    if (!c || !q || !c->t_celsius || !q->t_celsius || !(*c->t_celsius > *q->t_celsius)) return;
    c->flags.push_back(kChalcedonyAboveQuartz);
    q->flags.push_back(kChalcedonyAboveQuartz);
}

// The rules of applicability, after the range flag, in the order of the flags.
void apply_rules(std::vector<Geothermometer>& all, const SoluteMgKg& w) {
    const Maturity m = maturity(w);
    const bool immature = m.index && *m.index < kMaturityImmature;
    const bool ca_rich_water = ca_rich(w).value_or(false);
    for (Geothermometer& g : all) {
        if (!g.t_celsius || !is_na_k(g)) continue;
        if (immature) g.flags.push_back(kImmatureWater);
        if (ca_rich_water) g.flags.push_back(kCaRich);
    }
    if (Geothermometer* q = by_id(all, "quartz_max_steam_loss"); q && q->t_celsius && *q->t_celsius < kBoilingC)
        q->flags.push_back(kNoSteamLoss);
    chalcedony_against_quartz(all, "chalcedony", "quartz_no_steam_loss");
    chalcedony_against_quartz(all, "chalcedony_arnorsson_1983", "quartz_arnorsson_1983");
}

}  // namespace

std::string with_point(double v) {
    std::string s = io::shortest(v);
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
}

std::string flag_text(const Geothermometer& g) {
    std::string out;
    for (std::string_view f : g.flags) {
        if (!out.empty()) out += "; ";
        out += f;
    }
    return out;
}

std::vector<Geothermometer> geothermometers(const SoluteMgKg& w) {
    std::vector<Geothermometer> all;
    all.reserve(kTable.size());
    for (const Entry& e : kTable) all.push_back(computed(e, w));
    apply_rules(all, w);
    return all;
}

std::vector<Geothermometer> geothermometers(const SoluteMgKg& w, Thermometer kind) {
    std::vector<Geothermometer> some;
    for (const Entry& e : kTable)
        if (kind_of(e) == kind) some.push_back(computed(e, w));
    apply_rules(some, w);
    return some;
}

std::optional<double> quartz_no_steam_loss_c(double sio2) {
    static_assert(kTable.front().id == "quartz_no_steam_loss");
    const Ratio& f = kTable.front().fit;
    if (!(sio2 > 0.0)) return std::nullopt;
    const double denominator = f.b - std::log10(sio2);
    if (!(denominator > 0.0) || !std::isfinite(denominator)) return std::nullopt;
    return f.a / denominator - kZeroCelsius;
}

Maturity maturity(const SoluteMgKg& w) {
    Maturity m;
    const bool na = usable("Na", w.na, m.reason);
    const bool k = usable("K", w.k, m.reason);
    const bool mg = usable("Mg", w.mg, m.reason);
    if (!(na && k && mg)) return m;
    const double log_k = std::log10(*w.k);
    m.index = kMaturityK2Mg * (2.0 * log_k - std::log10(*w.mg)) - (log_k - std::log10(*w.na));
    m.klass = *m.index >= kMaturityEquilibrium ? "full equilibrium"
              : *m.index < kMaturityImmature   ? "immature"
                                               : "partial equilibration";
    return m;
}

std::optional<bool> ca_rich(const SoluteMgKg& w) {
    if (w.ca && *w.ca == 0.0) return false;
    if (!w.na_molal || !w.ca_molal || !(*w.na_molal > 0.0) || !(*w.ca_molal >= 0.0)) return std::nullopt;
    return std::sqrt(*w.ca_molal) / *w.na_molal > 1.0;
}

}  // namespace halmor
