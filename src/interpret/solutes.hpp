// The plain input of every figure of the interpretation: the concentrations
// of a water, nothing of the dialogue.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace halmor {

// One solute of a water: its concentration in mg/kg of solution, or none,
// and then why. A solute the analysis left blank is not analysed, which is
// not the same as analysed and found absent (0): a figure that needs it is
// left blank, never worked out from a zero.
struct Solute {
    std::optional<double> value;  // mg/kg of solution
    bool not_analysed = false;    // no value because the analysis left it blank; else the
                                  // catalogue of the run has no such component
    // Why a solute not analysed has no value, when the analysis says more:
    // "below detection (<0.01)".
    std::string absence;

    // A value given (or none: missing from the catalogue).
    Solute& operator=(std::optional<double> v) {
        value = v;
        not_analysed = false;
        absence.clear();
        return *this;
    }
    explicit operator bool() const { return value.has_value(); }
    bool has_value() const { return value.has_value(); }
    const double& operator*() const { return *value; }
};

// A solute the analysis did not give.
inline Solute not_analysed_solute(std::string absence = {}) {
    Solute s;
    s.not_analysed = true;
    s.absence = std::move(absence);
    return s;
}

// Why a solute without a value has none, after its name: " not analysed",
// " below detection (<0.01)", or " missing" from the catalogue.
inline std::string absent_text(const Solute& s) {
    if (!s.not_analysed) return " missing";
    return " " + (s.absence.empty() ? std::string("not analysed") : s.absence);
}

// Why a solute cannot enter a figure, after its name (" missing", " is
// negative", ...), or empty when it can. A zero is unusable only where the
// figure takes a logarithm (`zero_unusable`); a share of a ternary may be 0.
inline std::string unusable_text(const Solute& s, bool zero_unusable) {
    if (!s) return absent_text(s);
    if (!std::isfinite(*s)) return " is not a finite number";
    if (*s < 0.0) return " is negative";
    if (zero_unusable && *s == 0.0) return " is zero";
    return {};
}

// Concentrations of the water as analysed, in mg/kg of solution.
struct SoluteMgKg {
    Solute na, k, ca, mg, sio2, cl, so4, hco3;
    // The molalities of Na and Ca (mol per kg of water) as the report gives
    // them, for the rule that tells when Na/K does not apply (a Ca-rich
    // water); none when not known.
    std::optional<double> na_molal, ca_molal;
};

}  // namespace halmor
