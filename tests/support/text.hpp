// Text helpers for expected values: blanks and fills, fields padded to a
// width, counting and splitting, and number fields in the E and F edits
// formatted here from std::to_chars digits, independently of the program's
// own formatter.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace halmor::test {

// n copies of c.
inline std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// s in a field of w columns, left-aligned: blanks added, or s cut to w.
inline std::string pad(std::string_view s, std::size_t w) {
    std::string r(s);
    r.resize(w, ' ');
    return r;
}

// s in a field of w columns, right-aligned (s no wider than the field).
inline std::string right(std::string_view s, std::size_t w) { return std::string(w - s.size(), ' ') + std::string(s); }

// How often what stands in text, overlapping places included.
inline int count(std::string_view text, std::string_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The lines of a text split at line ends (CR LF or LF); a final line end
// closes the last line.
inline std::vector<std::string> lines_of(std::string_view s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) nl = s.size();
        std::string_view l = s.substr(start, nl - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        v.emplace_back(l);
        start = nl + 1;
    }
    return v;
}

// Inf and NaN: the text, "-" first for a negative infinity, left-aligned; a
// NaN has no sign.
inline std::string special(double v, int w) {
    std::string t = std::isnan(v) ? "NaN" : std::signbit(v) ? "-Inf" : "Inf";
    return t + std::string(static_cast<std::size_t>(w) - t.size(), ' ');
}

// Ew.d: 0.d1...dd, the letter E and a signed two-digit exponent (a
// three-digit exponent takes the place of the letter); the 0 only where the
// field has room.
inline std::string e_field(double v, int w, int d) {
    if (!std::isfinite(v)) return special(v, w);
    std::string body;
    if (v == 0.0) {
        body = "0." + std::string(static_cast<std::size_t>(d), '0') + "E+00";
    } else {
        std::array<char, 64> buf{};
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                               std::chars_format::scientific, d - 1);
        std::string s(buf.data(), r.ptr);  // d.ddddde+XX
        std::string digits = s.substr(0, 1) + s.substr(2, static_cast<std::size_t>(d - 1));
        int e = std::atoi(s.c_str() + s.find('e') + 1) + 1;
        std::string ex = std::to_string(std::abs(e));
        if (ex.size() < 2) ex = "0" + ex;
        body = "0." + digits + (ex.size() > 2 ? "" : "E") + (e < 0 ? "-" : "+") + ex;
        if (v < 0) body = "-" + body;
    }
    if (static_cast<int>(body.size()) > w) {
        std::size_t z = body.find("0.");
        body.erase(z, 1);
    }
    if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// Fw.d for values whose integer part fits (no asterisks needed here).
inline std::string f_field(double v, int w, int d) {
    if (!std::isfinite(v)) return special(v, w);
    std::array<char, 64> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, d);
    std::string body(buf.data(), r.ptr);
    if (v < 0) body = "-" + body;
    if (static_cast<int>(body.size()) > w && body.find("0.") != std::string::npos)
        body.erase(body.find("0."), 1);
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

}  // namespace halmor::test
