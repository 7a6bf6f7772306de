#include "app/number_forms.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace halmor::io {
namespace {

// Room for any double in fixed form with up to ~100 decimals.
using Buffer = std::array<char, 512>;

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void right(std::string& out, std::string_view body, int w) {
    out.append(static_cast<std::size_t>(w) - body.size(), ' ');
    out.append(body);
}

// Inf and NaN: the text, a minus sign first when the sign bit is set,
// at the left of the field and followed by blanks.
bool put_special(std::string& out, double v, int w) {
    if (std::isfinite(v)) return false;
    std::string_view t = std::isnan(v) ? (std::signbit(v) ? "-NaN" : "NaN")
                                       : (std::signbit(v) ? "-Inf" : "Inf");
    if (static_cast<int>(t.size()) > w) {
        stars(out, w);
    } else {
        out.append(t);
        out.append(static_cast<std::size_t>(w) - t.size(), ' ');
    }
    return true;
}

// The digits of |v| rounded to d decimals, as "III.DDD" (no point when d = 0).
std::string_view fixed_digits(Buffer& buf, double a, int d) {
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, d);
    return std::string_view(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
}

// |v| (non-zero, finite) rounded to n significant digits: the digits and the
// exponent e such that |v| ~ 0.d1d2...dn x 10^e.
struct Significant {
    std::array<char, 40> digits{};
    int count = 0;
    int exponent = 0;
};

Significant significant(double a, int n) {
    Buffer buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific,
                           n - 1);
    std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    Significant out;
    std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.' && out.count < static_cast<int>(out.digits.size())) out.digits[static_cast<std::size_t>(out.count++)] = s[i];
    int x = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), x);
    out.exponent = x + 1;
    return out;
}

// Fixed form of a finite value in w columns with d decimals, without the
// infinity handling. A value that rounds to zero keeps the sign of a
// negative value; a negative zero is written without a sign.
void fixed_body(std::string& out, double v, int w, int d) {
    Buffer buf;
    bool neg = v < 0.0;
    std::string_view s = fixed_digits(buf, std::fabs(v), d);
    // s is "I...I.D...D"; a zero integer part is written only if there is room.
    bool zero_int = s.size() >= 1 && s[0] == '0' && (s.size() == 1 || s[1] == '.');
    std::size_t len = s.size() + (neg ? 1 : 0) + (d == 0 ? 1 : 0);
    bool drop_zero = false;
    if (static_cast<int>(len) > w) {
        if (zero_int && d > 0 && static_cast<int>(len) - 1 <= w) {
            drop_zero = true;
            --len;
        } else {
            stars(out, w);
            return;
        }
    }
    out.append(static_cast<std::size_t>(w) - len, ' ');
    if (neg) out.push_back('-');
    out.append(drop_zero ? s.substr(1) : s);
    if (d == 0) out.push_back('.');
}

void exponent_body(std::string& out, double v, int w, int d) {
    bool neg = v < 0.0;
    std::array<char, 48> body{};
    std::size_t n = 0;
    int exp = 0;
    if (neg) body[n++] = '-';
    std::size_t zero_at = n;
    body[n++] = '0';
    body[n++] = '.';
    if (v == 0.0) {
        neg = false;
        n = 0;
        zero_at = 0;
        body[n++] = '0';
        body[n++] = '.';
        for (int i = 0; i < d; ++i) body[n++] = '0';
    } else {
        Significant sig = significant(std::fabs(v), d);
        for (int i = 0; i < sig.count; ++i) body[n++] = sig.digits[static_cast<std::size_t>(i)];
        exp = sig.exponent;
    }
    int ax = std::abs(exp);
    if (ax > 999) {
        stars(out, w);
        return;
    }
    if (ax <= 99) {
        body[n++] = 'E';
        body[n++] = exp < 0 ? '-' : '+';
        body[n++] = static_cast<char>('0' + ax / 10);
        body[n++] = static_cast<char>('0' + ax % 10);
    } else {
        body[n++] = exp < 0 ? '-' : '+';
        body[n++] = static_cast<char>('0' + ax / 100);
        body[n++] = static_cast<char>('0' + (ax / 10) % 10);
        body[n++] = static_cast<char>('0' + ax % 10);
    }
    std::string_view all(body.data(), n);
    if (static_cast<int>(n) <= w) {
        right(out, all, w);
    } else if (static_cast<int>(n) - 1 <= w) {
        // Drop the leading 0 for lack of room.
        std::string shorter(all.substr(0, zero_at));
        shorter.append(all.substr(zero_at + 1));
        right(out, shorter, w);
    } else {
        stars(out, w);
    }
}

}  // namespace

void put_int(std::string& out, long long v, int w) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    if (static_cast<int>(s.size()) > w)
        stars(out, w);
    else
        right(out, s, w);
}

void put_fixed(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    fixed_body(out, v, w, d);
}

void put_exponent(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    exponent_body(out, v, w, d);
}

void put_general(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    int k;  // digits before the point after rounding to d significant digits
    if (v == 0.0) {
        k = 1;  // zero: F(w-4).(d-1)
    } else {
        k = significant(std::fabs(v), d).exponent;
        if (k < 0 || k > d) {
            exponent_body(out, v, w, d);
            return;
        }
    }
    if (w < 4) {
        stars(out, w);
        return;
    }
    std::size_t before = out.size();
    fixed_body(out, v, w - 4, d - k);
    if (out.size() - before == static_cast<std::size_t>(w - 4) && out[before] == '*') {
        out.resize(before);
        stars(out, w);
        return;
    }
    out.append(4, ' ');
}

std::string format_int(long long v, int w) {
    std::string s;
    put_int(s, v, w);
    return s;
}
std::string format_fixed(double v, int w, int d) {
    std::string s;
    put_fixed(s, v, w, d);
    return s;
}
std::string format_exponent(double v, int w, int d) {
    std::string s;
    put_exponent(s, v, w, d);
    return s;
}
std::string format_general(double v, int w, int d) {
    std::string s;
    put_general(s, v, w, d);
    return s;
}

}  // namespace halmor::io
