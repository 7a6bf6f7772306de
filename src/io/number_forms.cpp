#include "io/number_forms.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

namespace halmor::io {
namespace {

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

// A magnitude rounded as a form needs it. The digits come from std::to_chars:
// its shortest digits (those that read back as the value, closest to it)
// rounded as decimals where that is the rounding of the exact binary value,
// otherwise its digits at the precision asked, which round the exact value.
//
// Why the shortest digits serve: let S be them and n the digits kept.
//  - S has n digits or fewer: S is within half an ulp of the value, and for
//    n <= 15 half an ulp (2^-53 relative, for a normal value) is less than half
//    a unit of the n-th digit, so the value rounds to S itself.
//  - S has more than n + 1 digits: the midpoint between the two n-digit
//    neighbours has at most n + 1 digits; were it among the decimals that read
//    back as the value, a string that short would have been chosen. So the
//    value and S lie on the same side of it and round alike.
//  - S has n + 1 digits: the same holds unless S is that midpoint, which it
//    can only be when it ends in 5; then the exact rounding is taken.
class Rounding {
public:
    // |a| (finite, non-zero) to n significant digits: digits() holds them and
    // exponent() is e with |a| ~ 0.d1d2...dn x 10^e.
    void significant(double a, int n) {
        if (n <= kFast && shortest(a) && round_shortest(n)) return;
        count_ = split_scientific(chars(a, std::chars_format::scientific, n - 1), digits_.data(), exp_);
    }
    std::string_view digits() const { return {digits_.data(), static_cast<std::size_t>(count_)}; }
    int exponent() const { return exp_; }

    // |a| (finite) to d decimals as to_chars writes it in fixed form:
    // "I...I.D...D" with a 0 before the point below 1, and no point when d is 0.
    std::string_view fixed(double a, int d) {
        if (a != 0.0 && shortest(a)) {
            const int n = short_exp_ + d;  // significant digits down to the d-th decimal
            if (n >= 1 && n <= kFast && round_shortest(n)) return fixed_text(d);
        }
        return chars(a, std::chars_format::fixed, d);
    }

    // The rounded digits (from significant()) in fixed form with d decimals:
    // exponent() integer digits, or 0 below 1.
    std::string_view fixed_text(int d) {
        std::size_t n = 0;
        if (exp_ <= 0) {
            text_[n++] = '0';
        } else {
            for (int i = 0; i < exp_; ++i) text_[n++] = i < count_ ? digits_[static_cast<std::size_t>(i)] : '0';
        }
        if (d > 0) {
            text_[n++] = '.';
            for (int i = 0; i < d; ++i) {
                const int at = exp_ + i;  // the digit for 10^-(i+1)
                text_[n++] = at >= 0 && at < count_ ? digits_[static_cast<std::size_t>(at)] : '0';
            }
        }
        return {text_.data(), n};
    }

private:
    static constexpr int kFast = 15;

    // The digits of to_chars' scientific text s ("d.ddd...e+XX", or "de+XX"
    // for one digit) into out, their count returned; exp gets e with the
    // value ~ 0.ddd x 10^e.
    static int split_scientific(std::string_view s, char* out, int& exp) {
        int count = 0;
        std::size_t i = 0;
        for (; s[i] != 'e'; ++i)
            if (s[i] != '.') out[count++] = s[i];
        std::string_view e = s.substr(i + 1);
        if (e[0] == '+') e.remove_prefix(1);
        int x = 0;
        std::from_chars(e.data(), e.data() + e.size(), x);
        exp = x + 1;
        return count;
    }

    // The shortest digits of a, in short_ with short_exp_ as exponent; false
    // for a subnormal, whose ulp is no longer 2^-53 of it.
    bool shortest(double a) {
        if (a < std::numeric_limits<double>::min()) return false;
        std::array<char, 32> buf;
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific);
        if (r.ec != std::errc{}) return false;
        short_count_ =
            split_scientific({buf.data(), static_cast<std::size_t>(r.ptr - buf.data())}, short_.data(), short_exp_);
        return true;
    }

    // The shortest digits rounded to n (n <= kFast) into digits_; false when
    // only the exact rounding will do.
    bool round_shortest(int n) {
        if (short_count_ == n + 1 && short_[static_cast<std::size_t>(n)] == '5') return false;
        exp_ = short_exp_;
        count_ = n;
        for (int i = 0; i < n; ++i)
            digits_[static_cast<std::size_t>(i)] = i < short_count_ ? short_[static_cast<std::size_t>(i)] : '0';
        if (short_count_ > n && short_[static_cast<std::size_t>(n)] >= '5') {
            int i = n - 1;
            while (i >= 0 && digits_[static_cast<std::size_t>(i)] == '9') digits_[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits_[static_cast<std::size_t>(i)];
            } else {
                digits_[0] = '1';  // 99...9 carried to 100...0
                ++exp_;
            }
        }
        return true;
    }

    // The characters to_chars writes with a precision: on the stack, or on
    // the heap for the rare form longer than the buffer (hundreds of digits).
    std::string_view chars(double a, std::chars_format fmt, int precision) {
        auto r = std::to_chars(small_.data(), small_.data() + small_.size(), a, fmt, precision);
        if (r.ec == std::errc{}) return {small_.data(), static_cast<std::size_t>(r.ptr - small_.data())};
        // At most 309 integer digits, a point, the requested digits and an exponent.
        big_.resize(static_cast<std::size_t>(precision) + 330);
        r = std::to_chars(big_.data(), big_.data() + big_.size(), a, fmt, precision);
        return {big_.data(), static_cast<std::size_t>(r.ptr - big_.data())};
    }

    std::array<char, 32> short_;
    int short_count_ = 0;
    int short_exp_ = 0;
    std::array<char, 128> digits_;  // up to the 99 digits an edit can ask for
    int count_ = 0;
    int exp_ = 0;
    std::array<char, 128> text_;  // the fast path: at most 15 digits, a point and 99 decimals
    std::array<char, 512> small_;
    std::string big_;
};

// Fixed form in w columns of a value whose magnitude has the text "I...I.D...D"
// (or "I...I" when d is 0, the point added here), or nothing and false when
// it does not fit. A value that rounds to zero keeps the sign of a negative
// value; a negative zero is written without a sign.
bool place_fixed(std::string& out, bool neg, std::string_view s, int w, int d) {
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

// Exponent form: 0, a point, the d digits (none given: zero), then E with
// the sign and two digits, or the sign and three digits without the letter.
void place_exponent(std::string& out, bool neg, std::string_view digits, int exp, int w, int d) {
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
    std::array<char, 8> tail{};
    std::size_t t = 0;
    const int ax = std::abs(exp);
    const char sign = exp < 0 ? '-' : '+';
    if (ax <= 99) {
        tail[t++] = 'E';
        tail[t++] = sign;
    } else {
        tail[t++] = sign;
        tail[t++] = static_cast<char>('0' + ax / 100);
    }
    tail[t++] = static_cast<char>('0' + (ax / 10) % 10);
    tail[t++] = static_cast<char>('0' + ax % 10);

    out.reserve(out.size() + static_cast<std::size_t>(w));
    blanks(out, w - len);
    if (neg) out.push_back('-');
    out.append(lead_zero ? "0." : ".");
    if (digits.empty())
        out.append(static_cast<std::size_t>(d), '0');
    else
        out.append(digits);
    out.append(tail.data(), t);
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
    Rounding r;
    if (!place_fixed(out, v < 0.0, r.fixed(std::fabs(v), d), w, d)) stars(out, w);
}

void put_exponent(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    const bool neg = v < 0.0;  // false for a negative zero
    if (v == 0.0) {
        place_exponent(out, neg, {}, 0, w, d);
        return;
    }
    Rounding r;
    r.significant(std::fabs(v), d);
    place_exponent(out, neg, r.digits(), r.exponent(), w, d);
}

void put_general(std::string& out, double v, int w, int d) {
    if (put_special(out, v, w)) return;
    const bool neg = v < 0.0;
    Rounding r;
    std::string_view text;
    int decimals = 0;
    if (v == 0.0) {
        // Zero is F(w-4).(d-1).
        decimals = d - 1;
        text = r.fixed(0.0, decimals);
    } else {
        // The form is chosen after rounding to d significant digits; the
        // fixed form F(w-4).(d-k) shows the same digits.
        r.significant(std::fabs(v), d);
        const int k = r.exponent();
        if (k < 0 || k > d) {
            place_exponent(out, neg, r.digits(), k, w, d);
            return;
        }
        decimals = d - k;
        text = r.fixed_text(decimals);
    }
    // Fixed form with d significant digits in w-4 columns, then 4 blanks.
    if (w < 4 || !place_fixed(out, neg, text, w - 4, decimals)) {
        stars(out, w);
        return;
    }
    blanks(out, 4);
}

}  // namespace halmor::io
