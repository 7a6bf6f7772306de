#include "interpret/geothermometers.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "io/text.hpp"

namespace halmor {
namespace {

// What a geothermometer says about itself.
//
// The ranges of validity are the ones commonly stated for each equation;
// where the quoted ranges differ, the narrower one is taken, so that a
// figure is rather flagged once too often than passed as sound when the
// equation was never meant for it:
// - Silica (quartz with and without steam loss, chalcedony): 0-250 C, the
//   range stated with the equations. Above about 250 C these linear fits part
//   from the measured quartz solubility. Which silica phase controls a water
//   (chalcedony in many cooler waters, quartz in hotter ones) is the
//   geochemist's judgement and no range can express it, so no narrower bound
//   is invented at the cool end.
// - Na/K (both): 180-350 C. The ratio is set by feldspar exchange only in hot
//   reservoirs and is known to give too high figures for cool waters; the
//   quoted floors run from 150 to 180 C and the higher is taken. The
//   calibrating well waters end at about 350 C.
// - K/Mg: 50-300 C. The ratio re-equilibrates fast and is the thermometer for
//   cooler waters, where the Na/K ratio no longer holds; its calibrating
//   assemblage is not used above about 300 C.
// - Na-K-Ca: 4-340 C, the temperatures of the waters the equation was fitted on.
//   No Mg correction is applied: a Mg-rich water gives too high a figure here,
//   and K/Mg is the one to read for it.
struct Descriptor {
    std::string_view id, name, source, validity;
    double from_c, to_c;
};

constexpr Descriptor kQuartzNoSteamLoss{
    "quartz_no_steam_loss", "Quartz, no steam loss", "Fournier 1977", "0-250 C", 0.0, 250.0};
constexpr Descriptor kQuartzMaxSteamLoss{
    "quartz_max_steam_loss", "Quartz, maximum steam loss", "Fournier 1977", "0-250 C", 0.0, 250.0};
constexpr Descriptor kChalcedony{"chalcedony", "Chalcedony", "Fournier 1977", "0-250 C", 0.0, 250.0};
constexpr Descriptor kNaKFournier{"na_k_fournier_1979", "Na/K (Fournier)", "Fournier 1979", "180-350 C", 180.0, 350.0};
constexpr Descriptor kNaKGiggenbach{
    "na_k_giggenbach_1988", "Na/K (Giggenbach)", "Giggenbach 1988", "180-350 C", 180.0, 350.0};
constexpr Descriptor kKMgGiggenbach{
    "k_mg_giggenbach_1988", "K/Mg (Giggenbach)", "Giggenbach 1988", "50-300 C", 50.0, 300.0};
constexpr Descriptor kNaKCa{
    "na_k_ca_fournier_truesdell_1973", "Na-K-Ca", "Fournier and Truesdell 1973", "4-340 C", 4.0, 340.0};

// The coefficients of t = a / (b -+ log10 X) - 273.15 (the Na-K-Ca
// equation's own below), each stated once: the temperature and its written
// equation read them alike.
constexpr Ratio kQuartzNoSteamLossFit{1309.0, 5.19};
constexpr Ratio kQuartzMaxSteamLossFit{1522.0, 5.75};
constexpr Ratio kChalcedonyFit{1032.0, 4.69};
constexpr Ratio kNaKFournierFit{1217.0, 1.483};
constexpr double kNaKCaNumerator = 1647.0;
constexpr double kNaKCaCaTerm = 2.06;  // log10(sqrt(Ca)/Na) + 2.06 is log10(sqrt(mCa)/mNa) in molalities
constexpr double kNaKCaConstant = 2.47;
constexpr double kBetaHot = 4.0 / 3.0;   // below the switch
constexpr double kBetaCool = 1.0 / 3.0;  // when 4/3 gives above kBetaSwitchC
constexpr double kBetaSwitchC = 100.0;

using io::shortest;

std::string kelvin(const Ratio& f, std::string_view sign, std::string_view x) {
    return "t = " + shortest(f.a) + " / (" + with_point(f.b) + " " + std::string(sign) + " " + std::string(x) + ") - " +
           shortest(kZeroCelsius);
}
std::string silica_equation(const Ratio& f) { return kelvin(f, "-", "log10 SiO2") + ", SiO2 in mg/kg"; }
std::string na_k_equation(const Ratio& f) { return kelvin(f, "+", "log10(Na/K)") + ", Na and K in mg/kg"; }
std::string k_mg_equation() { return kelvin(kKMgGiggenbachFit, "-", "log10(K^2/Mg)") + ", K and Mg in mg/kg"; }
std::string na_k_ca_equation() {
    return "t = " + shortest(kNaKCaNumerator) + " / (log10(Na/K) + beta (log10(sqrt(Ca)/Na) + " +
           shortest(kNaKCaCaTerm) + ") + " + shortest(kNaKCaConstant) + ") - " + shortest(kZeroCelsius) +
           ", Na, K and Ca in mg/kg; beta = 4/3, or 1/3 when beta = 4/3 gives above " + shortest(kBetaSwitchC) +
           " C or when log10(sqrt(Ca)/Na) + " + shortest(kNaKCaCaTerm) + " is negative";
}

Geothermometer described(const Descriptor& d, std::string equation) {
    Geothermometer g;
    g.id = d.id;
    g.name = d.name;
    g.equation = std::move(equation);
    g.source = d.source;
    g.validity = d.validity;
    g.valid_from_c = d.from_c;
    g.valid_to_c = d.to_c;
    return g;
}

// Adds to `reason` why a concentration cannot enter a logarithm; true when it can.
bool usable(std::string_view species, const std::optional<double>& v, std::string& reason) {
    std::string_view why;
    if (!v)
        why = " missing";
    else if (!std::isfinite(*v))
        why = " is not a finite number";
    else if (*v < 0.0)
        why = " is negative";
    else if (*v == 0.0)
        why = " is zero";
    else
        return true;
    if (!reason.empty()) reason += "; ";
    reason.append(species).append(why);
    return false;
}

// Sets the temperature numerator / denominator (K) in degrees C, or the reason
// when the denominator is not positive; then the range flag.
void set_kelvin_ratio(Geothermometer& g, double numerator, double denominator) {
    if (!(denominator > 0.0)) {
        g.reason = "denominator not positive";
        return;
    }
    g.t_celsius = numerator / denominator - kZeroCelsius;
    g.outside_range = *g.t_celsius < g.valid_from_c || *g.t_celsius > g.valid_to_c;
}

// Logarithms of ratios are taken as differences of logarithms, which neither
// overflow nor underflow.
Geothermometer silica(const Descriptor& d, const Ratio& f, const SoluteMgKg& w) {
    Geothermometer g = described(d, silica_equation(f));
    if (usable("SiO2", w.sio2, g.reason)) set_kelvin_ratio(g, f.a, f.b - std::log10(*w.sio2));
    return g;
}

Geothermometer na_k(const Descriptor& d, const Ratio& f, const SoluteMgKg& w) {
    Geothermometer g = described(d, na_k_equation(f));
    const bool na = usable("Na", w.na, g.reason);
    const bool k = usable("K", w.k, g.reason);
    if (na && k) set_kelvin_ratio(g, f.a, f.b + (std::log10(*w.na) - std::log10(*w.k)));
    return g;
}

Geothermometer k_mg(const SoluteMgKg& w) {
    Geothermometer g = described(kKMgGiggenbach, k_mg_equation());
    const bool k = usable("K", w.k, g.reason);
    const bool mg = usable("Mg", w.mg, g.reason);
    const Ratio& f = kKMgGiggenbachFit;
    if (k && mg) set_kelvin_ratio(g, f.a, f.b - (2.0 * std::log10(*w.k) - std::log10(*w.mg)));
    return g;
}

Geothermometer na_k_ca(const SoluteMgKg& w) {
    Geothermometer g = described(kNaKCa, na_k_ca_equation());
    const bool na = usable("Na", w.na, g.reason);
    const bool k = usable("K", w.k, g.reason);
    const bool ca = usable("Ca", w.ca, g.reason);
    if (!(na && k && ca)) return g;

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
    return g;
}

}  // namespace

std::string with_point(double v) {
    std::string s = io::shortest(v);
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
}

std::vector<Geothermometer> geothermometers(const SoluteMgKg& w) {
    return {
        silica(kQuartzNoSteamLoss, kQuartzNoSteamLossFit, w),
        silica(kQuartzMaxSteamLoss, kQuartzMaxSteamLossFit, w),
        silica(kChalcedony, kChalcedonyFit, w),
        na_k(kNaKFournier, kNaKFournierFit, w),
        na_k(kNaKGiggenbach, kNaKGiggenbachFit, w),
        k_mg(w),
        na_k_ca(w),
    };
}

}  // namespace halmor
