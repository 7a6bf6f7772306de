#include "io/number_forms.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace halmor::io {
namespace {

// The decimal characters std::to_chars gives for a value: in a buffer on the
// stack, or on the heap for the rare form longer than it (hundreds of digits).
class Chars {
public:
    std::string_view format(double a, std::chars_format fmt, int precision) {
        auto r = std::to_chars(small_.data(), small_.data() + small_.size(), a, fmt, precision);
        if (r.ec == std::errc{}) return {small_.data(), static_cast<std::size_t>(r.ptr - small_.data())};
        // At most 309 integer digits, a point, the requested digits and an exponent.
        big_.resize(static_cast<std::size_t>(precision) + 330);
        r = std::to_chars(big_.data(), big_.data() + big_.size(), a, fmt, precision);
        return {big_.data(), static_cast<std::size_t>(r.ptr - big_.data())};
    }

private:
    std::array<char, 512> small_;
    std::string big_;
};

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void blanks(std::string& out, int n) { out.append(static_cast<std::size_t>(n), ' '); }

// Inf and NaN: the text at the left of the field, followed by blanks; a
// negative infinity has its minus sign, a NaN (neither negative nor
// positive, whatever its sign bit) none.
bool put_special(std::string& out, double v, int w) {
    if (std::isfinite(v)) return false;
    const std::string_view t = std::isnan(v) ? "NaN" : std::signbit(v) ? "-Inf" : "Inf";
    if (static_cast<int>(t.size()) > w) {
        stars(out, w);
    } else {
        out.append(t);
        blanks(out, w - static_cast<int>(t.size()));
    }
    return true;
}

// |v| (non-zero, finite) rounded to n significant digits: the digits as
// to_chars gives them ("d.ddd", or "d" for one digit) and the exponent e
// such that |v| ~ 0.d1d2...dn x 10^e.
struct Significant {
    std::string_view mantissa;
    int exponent = 0;
};

Significant significant(Chars& chars, double a, int n) {
    std::string_view s = chars.format(a, std::chars_format::scientific, n - 1);
    std::size_t e = s.find('e');
    int x = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), x);
    return {s.substr(0, e), x + 1};
}

// Fixed form of a finite value in w columns with d decimals, or nothing and
// false when it does not fit. A value that rounds to zero keeps the sign of
// a negative value; a negative zero is written without a sign.
bool fixed_body(std::string& out, double v, int w, int d) {
    Chars chars;
    const bool neg = v < 0.0;
    // "I...I.D...D", or "I...I" when d is 0 (the point is added below).
    std::string_view s = chars.format(std::fabs(v), std::chars_format::fixed, d);
    // A zero integer part is written only if there is room for it.
    const bool zero_int = s[0] == '0' && (s.size() == 1 || s[1] == '.');
    int len = static_cast<int>(s.size()) + (neg ? 1 : 0) + (d == 0 ? 1 : 0);
    bool drop_zero = false;
    if (len > w) {
        if (!(zero_int && d > 0 && len - 1 <= w)) return false;
        drop_zero = true;
        --len;
    }
    blanks(out, w - len);
    if (neg) out.push_back('-');
    out.append(drop_zero ? s.substr(1) : s);
    if (d == 0) out.push_back('.');
    return true;
}

// Exponent form of a finite value: 0, a point, the d digits, then E with the
// sign and two digits, or the sign and three digits without the letter.
void exponent_body(std::string& out, double v, int w, int d) {
    const bool neg = v < 0.0;  // false for a negative zero
    Chars chars;
    std::string_view mantissa;  // empty for zero
    int exp = 0;
    if (v != 0.0) {
        Significant sig = significant(chars, std::fabs(v), d);
        mantissa = sig.mantissa;
        exp = sig.exponent;
    }
    // Sign, "0.", d digits and four characters of exponent; every double's
    // exponent has at most three digits.
    int len = (neg ? 1 : 0) + 2 + d + 4;
    bool lead_zero = true;
    if (len > w) {
        if (len - 1 > w) {
            stars(out, w);
            return;
        }
        lead_zero = false;  // the leading 0 dropped for lack of room
        --len;
    }
    blanks(out, w - len);
    if (neg) out.push_back('-');
    if (lead_zero) out.push_back('0');
    out.push_back('.');
    if (mantissa.empty()) {
        out.append(static_cast<std::size_t>(d), '0');
    } else {
        out.push_back(mantissa[0]);
        if (mantissa.size() > 2) out.append(mantissa.substr(2));
    }
    const int ax = std::abs(exp);
    const char sign = exp < 0 ? '-' : '+';
    if (ax <= 99) {
        out.push_back('E');
        out.push_back(sign);
    } else {
        out.push_back(sign);
        out.push_back(static_cast<char>('0' + ax / 100));
    }
    out.push_back(static_cast<char>('0' + (ax / 10) % 10));
    out.push_back(static_cast<char>('0' + ax % 10));
}

}  // namespace

void put_int(std::string& out, long long v, int w) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    if (static_cast<int>(s.size()) > w) {
        stars(out, w);
    } else {
        blanks(out, w - static_cast<int>(s.size()));
        out.append(s);
    }
}

void put_fixed(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    if (!fixed_body(out, v, w, d)) stars(out, w);
}

void put_exponent(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    exponent_body(out, v, w, d);
}

void put_general(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    int k = 1;  // digits before the point after rounding; zero is F(w-4).(d-1)
    if (v != 0.0) {
        Chars chars;
        k = significant(chars, std::fabs(v), d).exponent;
        if (k < 0 || k > d) {
            exponent_body(out, v, w, d);
            return;
        }
    }
    // Fixed form with d significant digits in w-4 columns, then 4 blanks.
    if (w < 4 || !fixed_body(out, v, w - 4, d - k)) {
        stars(out, w);
        return;
    }
    blanks(out, 4);
}

}  // namespace halmor::io
