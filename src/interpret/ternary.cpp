#include "interpret/ternary.hpp"

#include <cmath>

namespace halmor {
namespace {

// A share of a ternary coordinate: usable when present, finite and not negative.
bool share(const std::optional<double>& v) { return v && std::isfinite(*v) && *v >= 0.0; }

std::optional<Ternary> normalised(double a, double b, double c) {
    const double sum = a + b + c;
    if (!(sum > 0.0) || !std::isfinite(sum)) return std::nullopt;
    return Ternary{100.0 * a / sum, 100.0 * b / sum, 100.0 * c / sum};
}

}  // namespace

std::optional<Ternary> na_k_mg(const SoluteMgKg& w) {
    if (!share(w.na) || !share(w.k) || !share(w.mg)) return std::nullopt;
    return normalised(*w.na / 1000.0, *w.k / 100.0, std::sqrt(*w.mg));
}

std::optional<Ternary> cl_so4_hco3(const SoluteMgKg& w) {
    if (!share(w.cl) || !share(w.so4) || !share(w.hco3)) return std::nullopt;
    return normalised(*w.cl, *w.so4, *w.hco3);
}

}  // namespace halmor
