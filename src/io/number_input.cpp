#include "io/number_input.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace halmor::io {


namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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

RealParse parse_real(std::string_view s, int implied, double& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    std::string digits;  // mantissa digits without the point
    long long scale = 0;  // power of ten to apply to the digit string
    bool point = false;
    bool any = false;
    bool dropped = false;  // a non-zero digit beyond the kept ones
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (is_digit(c)) {
            any = true;
            if (!(digits.empty() && c == '0')) {
                if (digits.size() < 800) {
                    digits.push_back(c);
                    if (point) --scale;
                } else {
                    // Digits beyond the kept ones only scale, and only
                    // whether any of them is non-zero matters for rounding.
                    if (!point) ++scale;
                    if (c != '0') dropped = true;
                }
            } else if (point) {
                --scale;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return RealParse::Malformed;
    long long exp = 0;
    if (i < s.size()) {
        char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return RealParse::Malformed;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        if (i == s.size()) return RealParse::Malformed;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return RealParse::Malformed;
            if (exp < 100000) exp = exp * 10 + (s[i] - '0');
        }
        if (eneg) exp = -exp;
    }
    if (!point) scale -= implied;
    if (dropped) {
        // One more digit stands for all the dropped ones: the value lies
        // strictly between the kept digits and the next step of the last one.
        digits.push_back('1');
        --scale;
    }
    if (digits.empty()) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    long long e10 = scale + exp;
    // The value is digits x 10^e10; beyond these bounds it is surely out of range.
    long long magnitude = e10 + static_cast<long long>(digits.size());
    if (magnitude > 400) return RealParse::OutOfRange;
    if (magnitude < -400) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    std::string text = digits;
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
