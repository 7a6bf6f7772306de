#include "io/number_input.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

#include "io/text.hpp"

namespace halmor::io {

bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    bool neg = false;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

namespace {

// The mantissa's digits without the point, leading zeros dropped, and the
// power of ten to apply to them.
struct Mantissa {
    std::string digits;
    long long scale = 0;
    bool point = false;
    bool any = false;      // a digit was read
    bool dropped = false;  // a non-zero digit beyond the kept ones
};

Mantissa mantissa(std::string_view s, std::size_t& i) {
    Mantissa m;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            m.any = true;
            if (!(m.digits.empty() && c == '0')) {
                if (m.digits.size() < 800) {
                    m.digits.push_back(c);
                    if (m.point) --m.scale;
                } else {
                    // Digits beyond the kept ones only scale, and only
                    // whether any of them is non-zero matters for rounding.
                    if (!m.point) ++m.scale;
                    if (c != '0') m.dropped = true;
                }
            } else if (m.point) {
                --m.scale;
            }
        } else if (c == '.' && !m.point) {
            m.point = true;
        } else {
            break;
        }
    }
    return m;
}

// The exponent from s[i] on (E, e, D, d or a sign alone, then digits), 0
// when nothing follows; false when it is malformed.
bool exponent(std::string_view s, std::size_t i, long long& exp) {
    exp = 0;
    if (i == s.size()) return true;
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
        ++i;
    else if (c != '+' && c != '-')
        return false;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        eneg = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        if (exp < 100000) exp = exp * 10 + (s[i] - '0');
    }
    if (eneg) exp = -exp;
    return true;
}

}  // namespace

RealParse parse_real(std::string_view s, int implied, double& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    Mantissa m = mantissa(s, i);
    if (!m.any) return RealParse::Malformed;
    long long exp = 0;
    if (!exponent(s, i, exp)) return RealParse::Malformed;
    if (!m.point) m.scale -= implied;
    if (m.dropped) {
        // One more digit stands for all the dropped ones: the value lies
        // strictly between the kept digits and the next step of the last one.
        m.digits.push_back('1');
        --m.scale;
    }
    if (m.digits.empty()) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    const long long e10 = m.scale + exp;
    // The value is digits x 10^e10; beyond these bounds it is surely out of range.
    const long long magnitude = e10 + static_cast<long long>(m.digits.size());
    if (magnitude > 400) return RealParse::OutOfRange;
    if (magnitude < -400) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    std::string text = m.digits;
    text.push_back('e');
    text += std::to_string(e10);
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return RealParse::OutOfRange;
        v = 0.0;  // below the smallest subnormal
    } else if (r.ec != std::errc()) {
        return RealParse::Malformed;
    }
    out = neg ? -v : v;
    return RealParse::Ok;
}

}  // namespace halmor::io
