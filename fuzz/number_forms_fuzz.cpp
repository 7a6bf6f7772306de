// Number forms: a value through each I, F, E and G edit the dialogue and the
// written files use.
//
// Input: bytes 0-7 are the value's bits (any pattern: NaN, Inf, subnormals),
// byte 8 picks the edit; when byte 9 is present the value is instead the top
// 53 bits of bytes 0-7 as a signed integer times 2^(byte 9 as signed - 52), so
// that fixed-form ranges are reached often.
//
// Properties, for every edit:
//  - the field is exactly w characters;
//  - the record writer puts the same w characters on a line of their own
//    through a layout of that one edit;
//  - Inf gives "Inf" or "-Inf" (minus when the sign bit is set), NaN gives
//    "NaN" whatever its sign bit, at the left followed by blanks, or w
//    asterisks when that is longer than w;
//  - a finite value gives asterisks exactly when its form cannot fit;
//    otherwise the field has the shape of its edit, a minus sign exactly for a
//    negative value, and the shown decimal lies within half a unit of its last
//    digit of the value (judged exactly); the record reader takes the field
//    through the edit back as std::from_chars of the shown decimal, or
//    reports it out of range when that is beyond the largest double;
//  - G takes the fixed form (followed by four blanks) exactly for a value
//    whose rounding to d digits lies in [0.1, 10^d) and for zero, else the
//    exponent form;
//  - an integer under Iw reads back as itself (by the record reader too when
//    it is an int), or is w asterisks when its digits do not fit.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/layout.hpp"
#include "io/number_forms.hpp"
#include "io/record.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace halmor::fuzz;
namespace io = halmor::io;

struct EditSpec {
    char code;
    int w;
    int d;
};

// Every number edit in the program's layouts.
constexpr std::array<EditSpec, 28> kEdits{{
    {'I', 1, 0},   {'I', 2, 0},   {'I', 5, 0},   {'F', 2, 0},   {'F', 5, 2},    {'F', 6, 2},   {'F', 6, 3},
    {'F', 7, 5},   {'F', 8, 4},   {'F', 8, 5},   {'F', 8, 6},   {'F', 9, 6},    {'F', 10, 4},  {'F', 10, 5},
    {'F', 11, 6},  {'E', 9, 3},   {'E', 10, 4},  {'E', 10, 5},  {'E', 11, 5},   {'E', 12, 5},  {'E', 12, 6},
    {'E', 14, 8},  {'E', 19, 12}, {'G', 9, 3},   {'G', 9, 4},   {'G', 13, 8},   {'G', 14, 4},  {'G', 19, 12},
}};

// The layout of one edit, "(Fw.d)" or "(Iw)".
std::string layout_text(char code, int w, int d) {
    std::string t = "(" + std::string(1, code) + std::to_string(w);
    if (code != 'I') t += "." + std::to_string(d);
    return t + ")";
}

// A field read back through the layout of its edit.
template <class T>
io::ReadStatus read_back(std::string_view field, char code, int w, int d, T& v, std::string& trouble) {
    const std::string text = layout_text(code, w, d);
    const io::Layout layout = layout_of(text);
    io::OneLine line(field);
    io::RecordReader r(layout, line);
    r.get(v);
    const io::ReadStatus status = r.finish();
    trouble = r.trouble();
    return status;
}

// The line the record writer makes of one item through the layout of one edit.
class OneRecord final : public io::LineSink {
public:
    void line(std::string_view text) override {
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

template <class T>
void check_writer(char code, int w, int d, T v, const std::string& field, const std::string& what) {
    const std::string text = layout_text(code, w, d);
    const io::Layout layout = layout_of(text);
    std::string buffer;
    OneRecord sink;
    io::RecordWriter writer(layout, buffer, sink);
    writer.put(v);
    writer.finish();
    check(sink.lines.size() == 1 && sink.lines[0] == field, "the record writer puts another field", what);
}

std::string number(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool all_stars(std::string_view f) { return f.find_first_not_of('*') == std::string_view::npos; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal one below a digit string of the same length ("100" -> "099");
// the string is not all zeros.
std::string minus_one(std::string m) {
    std::size_t k = m.size();
    while (k-- > 0) {
        if (m[k] == '0') {
            m[k] = '9';
        } else {
            --m[k];
            break;
        }
    }
    return m;
}

// The nearest double to M x 10^e (M a digit string), +inf beyond the range.
double nearest(std::string_view m, long long e) {
    double v = 0.0;
    if (decimal_value(false, m, e, v) == RefNumber::OutOfRange) return HUGE_VAL;
    return v;
}

// Whether a (>= 0) may lie within half a unit of M x 10^e, the unit being 10^e.
// The bounds (10M -+ 5) x 10^(e-1) are decimals; comparing a with their
// nearest doubles decides exactly except when a equals one of them, which is
// let pass.
bool within_half_unit(double a, std::string_view m, long long e) {
    const std::string upper = std::string(m) + "5";
    if (a > nearest(upper, e - 1)) return false;
    if (m.find_first_not_of('0') == std::string_view::npos) return true;
    const std::string lower = minus_one(std::string(m)) + "5";
    return !(a < nearest(lower, e - 1));
}

// Whether the rounding of a (>= 0) to `places` decimals is at least 10^p:
// 1 surely yes, 0 surely no, -1 when a is the nearest double to the boundary.
int rounds_to_at_least(double a, int p, int places) {
    // The boundary 10^p - 0.5 x 10^-places: p + places nines and a 5.
    const std::string m = std::string(static_cast<std::size_t>(p + places), '9') + "5";
    const double b = nearest(m, -(places + 1));
    if (a > b) return 1;
    if (a < b) return 0;
    return -1;
}

// A field's number: sign, integer digits, decimals and the exponent of an
// exponent form. False when the text is not of that shape.
struct Shown {
    bool neg = false;
    std::string int_digits;
    std::string frac_digits;
    bool has_exponent = false;
    bool letter = false;  // "E" before the exponent sign
    int exponent = 0;
    std::size_t exponent_digits = 0;
    std::size_t lead_blanks = 0;
    std::size_t trail_blanks = 0;
};

bool split(std::string_view f, Shown& s) {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    s.lead_blanks = i;
    std::size_t end = f.size();
    while (end > i && f[end - 1] == ' ') --end;
    s.trail_blanks = f.size() - end;
    if (i < end && f[i] == '-') {
        s.neg = true;
        ++i;
    }
    while (i < end && is_digit(f[i])) s.int_digits.push_back(f[i++]);
    if (i == end || f[i] != '.') return false;
    ++i;
    while (i < end && is_digit(f[i])) s.frac_digits.push_back(f[i++]);
    if (i == end) return true;
    s.has_exponent = true;
    if (f[i] == 'E') {
        s.letter = true;
        ++i;
    }
    if (i == end || (f[i] != '+' && f[i] != '-')) return false;
    const bool eneg = f[i++] == '-';
    int x = 0;
    for (; i < end; ++i) {
        if (!is_digit(f[i])) return false;
        x = x * 10 + (f[i] - '0');
        ++s.exponent_digits;
    }
    s.exponent = eneg ? -x : x;
    return s.exponent_digits > 0;
}

// The shown decimal read back through the edit: the record reader must give
// from_chars of the digits, or report a value beyond the largest double.
void check_read_back(std::string_view field, char code, int d, const Shown& s, long long e,
                     const std::string& what) {
    double expected = 0.0;
    const RefNumber ref = decimal_value(s.neg, s.int_digits + s.frac_digits, e, expected);
    double r = -1.0;
    std::string trouble;
    const io::ReadStatus status = read_back(field, code, static_cast<int>(field.size()), d, r, trouble);
    if (status == io::ReadStatus::Done) {
        check(ref == RefNumber::Ok, "field beyond the largest double read back", what);
        check(same_bits(r, expected), "field read back differs from from_chars of its digits",
              what + " read " + number(r) + " from_chars " + number(expected));
    } else {
        check(status == io::ReadStatus::Bad && ref == RefNumber::OutOfRange, "field not read back",
              what + " " + trouble);
        check(trouble.starts_with("number out of range "), "field beyond the largest double not told so",
              what + " " + trouble);
    }
}

void check_special(double v, int w, const std::string& field, const std::string& what) {
    const std::string_view t = std::isnan(v) ? "NaN" : (std::signbit(v) ? "-Inf" : "Inf");
    check(!field.starts_with("-NaN"), "NaN written with a sign", what);
    if (static_cast<int>(t.size()) > w) {
        check(all_stars(field), "Inf/NaN wider than the field not in asterisks", what);
    } else {
        check(field == std::string(t) + std::string(static_cast<std::size_t>(w) - t.size(), ' '),
              "Inf/NaN not at the left of the field", what);
    }
}

// Fixed form Fw.d of a finite value; `field` is the w characters.
void check_fixed(double v, int w, int d, std::string_view field, const std::string& what) {
    const bool neg = v < 0.0;
    const double a = std::fabs(v);
    // The integer digits the field has room for.
    const int p = w - d - 1 - (neg ? 1 : 0);
    int too_wide = 0;  // 1 surely, 0 surely not, -1 either
    if (p < 0 || (d == 0 && p < 1)) too_wide = 1;  // not even "0." or ".d" fits
    else too_wide = rounds_to_at_least(a, p, d);
    if (all_stars(field)) {
        check(too_wide != 0, "fixed form in asterisks although it fits", what);
        return;
    }
    check(too_wide != 1, "fixed form shown although it cannot fit", what);
    Shown s;
    check(split(field, s) && !s.has_exponent && s.trail_blanks == 0, "fixed form malformed", what);
    check(s.neg == neg, "fixed form sign wrong", what);
    check(static_cast<int>(s.frac_digits.size()) == d, "fixed form has the wrong number of decimals", what);
    check(s.int_digits.size() <= 1 || s.int_digits[0] != '0', "fixed form has a leading zero", what);
    if (s.int_digits.empty()) {
        check(d > 0, "fixed form without any digit", what);
        check(s.lead_blanks == 0, "fixed form drops the zero although there is room", what);
    }
    const std::string m = s.int_digits + s.frac_digits;
    check(within_half_unit(a, m, -d), "fixed form not within half a unit of the value", what);
    check_read_back(field, 'F', d, s, -d, what);
}

// Exponent form Ew.d of a finite value.
void check_exponent(double v, int w, int d, std::string_view field, const std::string& what) {
    const bool neg = v < 0.0;
    const double a = std::fabs(v);
    const int needed = (neg ? 1 : 0) + 1 + d + 4;  // the leading zero dropped
    if (all_stars(field)) {
        check(needed > w, "exponent form in asterisks although it fits", what);
        return;
    }
    check(needed <= w, "exponent form shown although it cannot fit", what);
    Shown s;
    check(split(field, s) && s.has_exponent && s.trail_blanks == 0, "exponent form malformed", what);
    check(s.neg == neg, "exponent form sign wrong", what);
    check(s.int_digits.empty() || s.int_digits == "0", "exponent form has digits before the point", what);
    if (s.int_digits.empty()) check(s.lead_blanks == 0, "exponent form drops the zero although there is room", what);
    check(static_cast<int>(s.frac_digits.size()) == d, "exponent form has the wrong number of digits", what);
    const int ax = std::abs(s.exponent);
    check(s.letter ? s.exponent_digits == 2 : s.exponent_digits == 3, "exponent written in the wrong width", what);
    check(s.letter == (ax <= 99), "exponent letter wrong for the exponent's size", what);
    if (a == 0.0) {
        check(s.frac_digits == std::string(static_cast<std::size_t>(d), '0') && s.exponent == 0,
              "zero not written as 0.0...E+00", what);
    } else {
        check(s.frac_digits[0] != '0', "exponent form not normalised", what);
        check(within_half_unit(a, s.frac_digits, s.exponent - d), "exponent form not within half a unit of the value",
              what);
    }
    check_read_back(field, 'E', d, s, s.exponent - d, what);
}

// General form Gw.d of a finite value.
void check_general(double v, int w, int d, std::string_view field, const std::string& what) {
    const bool neg = v < 0.0;
    const double a = std::fabs(v);
    // Either form, fixed (w-4 columns) or exponent, needs sign, point, d digits and 4 more.
    const int needed = (neg ? 1 : 0) + 1 + d + 4;
    if (all_stars(field)) {
        check(needed > w, "general form in asterisks although it fits", what);
        return;
    }
    check(needed <= w, "general form shown although it cannot fit", what);
    Shown s;
    check(split(field, s), "general form malformed", what);
    check(s.neg == neg, "general form sign wrong", what);
    if (s.has_exponent) {
        check(a != 0.0, "general form writes zero in exponent form", what);
        check(s.exponent < 0 || s.exponent > d, "general form takes the exponent form for a value in [0.1, 10^d)",
              what);
        check_exponent(v, w, d, field, what);
        return;
    }
    check(s.trail_blanks >= 4, "general fixed form not followed by four blanks", what);
    const std::string_view body = field.substr(0, static_cast<std::size_t>(w - 4));
    // Significant digits shown: the integer digits k, or 0 for a value below 1.
    const int k = (s.int_digits.empty() || s.int_digits == "0") ? 0 : static_cast<int>(s.int_digits.size());
    if (a == 0.0) {
        check(static_cast<int>(s.frac_digits.size()) == d - 1, "general form of zero has the wrong decimals", what);
    } else {
        check(k <= d, "general fixed form for a value of 10^d or more", what);
        check(static_cast<int>(s.frac_digits.size()) == d - k, "general fixed form has the wrong decimals", what);
        if (k == 0) check(s.frac_digits[0] != '0', "general fixed form for a value below 0.1", what);
    }
    check_fixed(v, w - 4, static_cast<int>(s.frac_digits.size()), body, what);
}

void check_int(long long v, int w, const std::string& field, const std::string& what) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    const int digits = static_cast<int>(r.ptr - buf.data());
    if (all_stars(field)) {
        check(digits > w, "integer in asterisks although it fits", what);
        return;
    }
    check(digits <= w, "integer shown although it cannot fit", what);
    const std::size_t start = field.find_first_not_of(' ');
    check(start != std::string::npos && start == static_cast<std::size_t>(w - digits), "integer not right-aligned",
          what);
    long long back = 0;
    auto b = std::from_chars(field.data() + start, field.data() + field.size(), back);
    check(b.ec == std::errc() && b.ptr == field.data() + field.size() && back == v, "integer does not read back",
          what);
    if (v >= INT32_MIN && v <= INT32_MAX) {
        int got = -1;
        std::string trouble;
        check(read_back(field, 'I', w, 0, got, trouble) == io::ReadStatus::Done && got == v,
              "integer does not read back through its edit", what + " " + trouble);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    if (size >= 10) {
        const auto mantissa = static_cast<std::int64_t>(bits) >> 11;
        v = std::ldexp(static_cast<double>(mantissa), static_cast<std::int8_t>(data[9]) - 52);
    }
    const EditSpec e = kEdits[data[8] % kEdits.size()];
    std::string field;
    std::string what = std::string(1, e.code) + std::to_string(e.w) + "." + std::to_string(e.d) + " of ";

    if (e.code == 'I') {
        auto iv = static_cast<long long>(bits);
        if (size >= 10) iv >>= data[9] % 64;  // small integers as often as large ones
        io::put_int(field, iv, e.w);
        what += std::to_string(iv) + " gives \"" + field + "\"";
        check(static_cast<int>(field.size()) == e.w, "field not w characters", what);
        check_int(iv, e.w, field, what);
        check_writer(e.code, e.w, e.d, iv, field, what);
        return 0;
    }
    switch (e.code) {
        case 'F': io::put_fixed(field, v, e.w, e.d); break;
        case 'E': io::put_exponent(field, v, e.w, e.d); break;
        default: io::put_general(field, v, e.w, e.d); break;
    }
    what += number(v) + " gives \"" + field + "\"";
    check(static_cast<int>(field.size()) == e.w, "field not w characters", what);
    check_writer(e.code, e.w, e.d, v, field, what);
    if (!std::isfinite(v)) {
        check_special(v, e.w, field, what);
        return 0;
    }
    switch (e.code) {
        case 'F': check_fixed(v, e.w, e.d, field, what); break;
        case 'E': check_exponent(v, e.w, e.d, field, what); break;
        default: check_general(v, e.w, e.d, field, what); break;
    }
    return 0;
}
