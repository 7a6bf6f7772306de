#include "interpret/reservoir.hpp"

#include <algorithm>
#include <cmath>

#include "interpret/geothermometers.hpp"
#include "io/text.hpp"

namespace halmor {
namespace {

// The iteration stops when a step changes the temperature by less than this.
constexpr double kToleranceC = 0.01;
// The hottest liquid the iteration takes: near the critical point (373.946 C)
// the saturated liquid and vapour are not told apart.
constexpr double kHottestC = 370.0;

steam::Result<Separator> separator_of(const steam::Result<steam::Saturation>& s) {
    if (!s.ok()) return {Separator{}, s.fault};
    Separator out;
    out.pressure_bar = steam::bar_from_mpa(s.value.pressure_mpa);
    out.temperature_c = steam::celsius_from_kelvin(s.value.temperature_k);
    out.liquid_enthalpy = s.value.liquid_enthalpy_kj_kg;
    out.vapour_enthalpy = s.value.vapour_enthalpy_kj_kg;
    return {out, steam::Fault::none};
}

std::string silica_reason(const Solute& sio2) {
    if (!sio2) return "SiO2" + absent_text(sio2);
    if (!(*sio2 > 0.0)) return "SiO2 is not positive";
    return "SiO2 beyond the quartz equation";
}

// The enthalpy of saturated liquid at t (deg. C): region 1 at the
// saturation pressure up to 350 C, where the vapour need not be worked out;
// above, both phases of region 3.
steam::Result<double> saturated_liquid_enthalpy(double t) {
    constexpr double kRegion1ToK = 623.15;
    const double k = steam::kelvin_from_celsius(t);
    if (k <= kRegion1ToK) {
        const steam::Result<double> p = steam::saturation_pressure_mpa(k);
        if (!p.ok()) return p;
        return steam::liquid_enthalpy_kj_kg(k, p.value);
    }
    const steam::Result<steam::Saturation> both = steam::saturation_at_temperature(k);
    return {both.value.liquid_enthalpy_kj_kg, both.fault};
}

// The liquid-only discharge: T = quartz(C_l (1 - y(T))), y(T) the steam
// fraction of liquid saturated at T. f(T) = quartz(...) - T falls as T rises;
// f(T_s) > 0 (no steam at the separation temperature) and f(T0) <= 0 at the
// quartz temperature T0 of C_l (y >= 0 there), so the root lies between.
class LiquidOnly {
public:
    LiquidOnly(const Separator& s, double sio2, Reservoir& out) : s_(s), sio2_(sio2), out_(out) {}

    // The steam fraction at T and the quartz temperature it gives; false
    // when T lies beyond the steam tables or the quartz equation.
    bool step(double t, double& y, double& quartz) {
        const steam::Result<double> h = saturated_liquid_enthalpy(t);
        if (!h.ok()) {
            out_.reason = "the reservoir would lie beyond the steam tables: " + std::string(steam::describe(h.fault));
            return false;
        }
        y = steam_fraction(s_, h.value);
        const std::optional<double> q = quartz_no_steam_loss_c(sio2_ * (1.0 - y));
        if (!q) {
            out_.reason = "SiO2 beyond the quartz equation";
            return false;
        }
        out_.iteration_t.push_back(t);
        out_.iteration_y.push_back(y);
        quartz = *q;
        return true;
    }

    void solve(double t0) {
        double lo = s_.temperature_c;
        double hi = std::min(t0, kHottestC);
        double t = hi;
        double previous_t = 0.0;
        double previous_f = 0.0;
        for (int n = 0; n < kReservoirMaxSteps; ++n) {
            double y = 0.0;
            double quartz = 0.0;
            if (!step(t, y, quartz)) return;
            const double f = quartz - t;
            if (std::fabs(f) < kToleranceC) {
                out_.steam_fraction = y;
                out_.quartz_c = quartz;
                return;
            }
            if (f > 0.0 && t >= kHottestC) {
                out_.reason = "the reservoir would be hotter than " + io::shortest(kHottestC) +
                              " C, too near the critical point of water for the steam tables";
                return;
            }
            (f > 0.0 ? lo : hi) = t;
            // The first step is the plain substitution T = quartz(...); the
            // others go along the secant of the last two, or halve the
            // bracket when the secant leaves it.
            double next = quartz;
            if (n > 0 && f != previous_f) next = t - f * (t - previous_t) / (f - previous_f);
            if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
            previous_t = t;
            previous_f = f;
            t = next;
        }
        out_.reason = "the iteration did not settle in " + std::to_string(kReservoirMaxSteps) + " steps";
    }

private:
    const Separator& s_;
    double sio2_;
    Reservoir& out_;
};

// h_t given: y from it, then the quartz temperature of the total discharge.
void from_enthalpy(Reservoir& r, double h_t, const Solute& sio2) {
    const double y = steam_fraction(r.separator, h_t);
    if (!(y < 1.0)) {
        r.reason = "the discharge enthalpy is at or above that of saturated steam at the separator: no water separates";
        return;
    }
    r.steam_fraction = y > 0.0 ? y : 0.0;
    if (!(y > 0.0)) r.flags.push_back(kNoSteam);
    if (!sio2 || !(*sio2 > 0.0)) {
        r.reason = silica_reason(sio2);
        return;
    }
    r.quartz_c = quartz_no_steam_loss_c(*sio2 * (1.0 - *r.steam_fraction));
    if (!r.quartz_c) {
        r.reason = silica_reason(sio2);
        return;
    }
    const steam::Result<steam::Saturation> at =
        steam::saturation_at_temperature(steam::kelvin_from_celsius(*r.quartz_c));
    if (!at.ok()) {
        r.reason = "no liquid enthalpy at the quartz temperature to compare: " + std::string(steam::describe(at.fault));
        return;
    }
    if (h_t > at.value.liquid_enthalpy_kj_kg) r.flags.push_back(kExcessEnthalpy);
}

}  // namespace

steam::Result<Separator> separator_at_pressure(double bar_abs) {
    return separator_of(steam::saturation_at_pressure(steam::mpa_from_bar(bar_abs)));
}

steam::Result<Separator> separator_at_temperature(double celsius) {
    return separator_of(steam::saturation_at_temperature(steam::kelvin_from_celsius(celsius)));
}

double steam_fraction(const Separator& s, double discharge_enthalpy) {
    return (discharge_enthalpy - s.liquid_enthalpy) / (s.vapour_enthalpy - s.liquid_enthalpy);
}

Reservoir reservoir(const Separator& separator, std::optional<double> discharge_enthalpy, const Solute& sio2) {
    Reservoir r;
    r.separator = separator;
    r.discharge_enthalpy = discharge_enthalpy;
    if (discharge_enthalpy) {
        from_enthalpy(r, *discharge_enthalpy, sio2);
        return r;
    }
    const std::optional<double> t0 = sio2 ? quartz_no_steam_loss_c(*sio2) : std::nullopt;
    if (!t0) {
        r.reason = silica_reason(sio2);
        return r;
    }
    if (*t0 <= separator.temperature_c) {
        // Liquid at the quartz temperature does not boil at the separator.
        r.steam_fraction = 0.0;
        r.quartz_c = t0;
        r.flags.push_back(kNoSteam);
        return r;
    }
    LiquidOnly(separator, *sio2, r).solve(*t0);
    return r;
}

}  // namespace halmor
