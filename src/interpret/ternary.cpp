/*
 * Turns a water's mg/kg concentrations into percent shares for the two Giggenbach triangles, and
 * says in words why a water has no point. Each coordinate function first checks its three shares
 * with share() and then normalises them. Each gap function collects the unusable_text reason of
 * each share; when no share is unusable but still no point results, it says the three are all
 * zero.
 */
#include "interpret/ternary.hpp"

#include <cmath>
#include <string_view>

namespace halmor {
namespace {

// A share of a ternary coordinate: usable when present, finite and not negative.
bool share(const Solute& v) { return v && std::isfinite(*v) && *v >= 0.0; }

std::optional<Ternary> normalised(double a, double b, double c) {
    const double sum = a + b + c;
    // Written as !(sum > 0.0) so that a NaN sum is refused as well as a zero one; an infinite sum
    // from huge inputs also gives no point.
    if (!(sum > 0.0) || !std::isfinite(sum)) return std::nullopt;
    return Ternary{100.0 * a / sum, 100.0 * b / sum, 100.0 * c / sum};
}

// Adds why one share cannot be used.
void gap(std::string& out, std::string_view name, const Solute& v) {
    const std::string why = unusable_text(v, false);
    if (why.empty()) return;
    if (!out.empty()) out += "; ";
    out.append(name).append(why);
}

std::string gaps(const char* a, const Solute& va, const char* b, const Solute& vb, const char* c, const Solute& vc,
                 bool has_point) {
    std::string out;
    gap(out, a, va);
    gap(out, b, vb);
    gap(out, c, vc);
    // Reached only when every share is usable and yet normalised refused their sum.
    if (out.empty() && !has_point) out = std::string(a) + ", " + b + " and " + c + " are all zero";
    return out;
}

}  // namespace

std::optional<Ternary> na_k_mg(const SoluteMgKg& w) {
    if (!share(w.na) || !share(w.k) || !share(w.mg)) return std::nullopt;
    // Example: Na 1000, K 100 and Mg 1 mg/kg scale to 1, 1 and 1, so each share is 33.3 %.
    return normalised(*w.na / 1000.0, *w.k / 100.0, std::sqrt(*w.mg));
}

std::optional<Ternary> cl_so4_hco3(const SoluteMgKg& w) {
    if (!share(w.cl) || !share(w.so4) || !share(w.hco3)) return std::nullopt;
    return normalised(*w.cl, *w.so4, *w.hco3);
}

std::string na_k_mg_gap(const SoluteMgKg& w) { return gaps("Na", w.na, "K", w.k, "Mg", w.mg, na_k_mg(w).has_value()); }

std::string cl_so4_hco3_gap(const SoluteMgKg& w) {
    return gaps("Cl", w.cl, "SO4", w.so4, "HCO3", w.hco3, cl_so4_hco3(w).has_value());
}

}  // namespace halmor
