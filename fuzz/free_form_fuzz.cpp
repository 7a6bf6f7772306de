// Free-form answers: arbitrary bytes, split into lines at LF, read into an
// integer and two reals the way the dialogue reads "pH and temperature".
//
// Properties:
//  - the read returns Done or End, or throws InputError (a malformed value);
//    nothing else escapes;
//  - reading the same text again gives the same result and the same values;
//  - a real that was read is finite (never NaN or Inf);
//  - result, values and diagnostic agree with a reference reading written
//    here, whose numbers come from std::from_chars on normalised text;
//  - a real written as E19.12 and read back in free form equals
//    std::from_chars of the written digits, and writes as the same field again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/number_forms.hpp"
#include "io/record.hpp"
#include "fuzz_support.hpp"

namespace {

using halmor::FailureKind;
using namespace halmor::fuzz;
namespace io = halmor::io;

// The values the variables hold before the read; a null value keeps them.
constexpr int kInt0 = -7;
constexpr double kFirst0 = 0.25;
constexpr double kSecond0 = -1.5;

struct Outcome {
    enum class Kind { Done, End, Error } kind = Kind::Done;
    std::string detail;  // the InputError's detail
    int i = kInt0;
    double a = kFirst0;
    double b = kSecond0;
};

bool same(const Outcome& x, const Outcome& y) {
    return x.kind == y.kind && x.detail == y.detail && x.i == y.i && same_bits(x.a, y.a) &&
           same_bits(x.b, y.b);
}

std::string number(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string show(const Outcome& o) {
    const char* k = o.kind == Outcome::Kind::Done ? "Done" : o.kind == Outcome::Kind::End ? "End" : "Error";
    return std::string(k) + " i=" + std::to_string(o.i) + " a=" + number(o.a) + " b=" + number(o.b) +
           (o.detail.empty() ? "" : " detail=" + o.detail);
}

Outcome product(std::string_view text) {
    Outcome o;
    TextLines lines(text);
    const io::Target targets[] = {&o.i, &o.a, &o.b};
    try {
        o.kind = io::read_free_form(targets, lines) == io::ReadResult::Done ? Outcome::Kind::Done
                                                                             : Outcome::Kind::End;
    } catch (const io::InputError& e) {
        check(e.kind == FailureKind::MalformedValue, "free-form error of another kind", e.detail);
        o.kind = Outcome::Kind::Error;
        o.detail = e.detail;
    }
    return o;
}

// The reference reading: values separated by blanks, tabs, commas and line
// ends; a slash ends the answer; a comma at the start or after a comma is a
// null value (the variable keeps its value); r*v is r copies of v and r* is r
// null values; the answer ends as soon as every variable is passed.
Outcome reference(std::string_view text) {
    Outcome o;
    TextLines lines(text);
    std::string_view line;
    if (!lines.next(line)) {
        o.kind = Outcome::Kind::End;
        return o;
    }
    std::size_t passed = 0;
    bool after_comma = true;
    auto fail = [&](const char* what, std::string_view token) {
        o.kind = Outcome::Kind::Error;
        o.detail = std::string(what) + " \"" + std::string(token) + "\"";
    };
    auto assign = [&](std::string_view token) {
        if (passed == 0) {
            int v = 0;
            if (reference_int(token, v) != RefNumber::Ok) {
                fail("not an integer:", token);
                return false;
            }
            o.i = v;
        } else {
            double v = 0.0;
            switch (reference_real(token, 0, v)) {
                case RefNumber::Ok: (passed == 1 ? o.a : o.b) = v; break;
                case RefNumber::OutOfRange: fail("number out of range:", token); return false;
                case RefNumber::Malformed: fail("not a number:", token); return false;
            }
        }
        ++passed;
        return true;
    };
    std::size_t pos = 0;
    for (;;) {
        if (passed == 3) return o;
        if (pos >= line.size()) {
            if (!lines.next(line)) {
                o.kind = Outcome::Kind::End;
                return o;
            }
            pos = 0;
            continue;
        }
        const char c = line[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        if (c == '/') return o;
        if (c == ',') {
            if (after_comma) ++passed;
            after_comma = true;
            ++pos;
            continue;
        }
        std::size_t end = line.find_first_of(" \t,/", pos);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        pos = end;
        after_comma = false;
        const std::size_t star = token.find('*');
        if (star == std::string_view::npos) {
            if (!assign(token)) return o;
            continue;
        }
        const std::string_view count = token.substr(0, star);
        const std::string_view value = token.substr(star + 1);
        int r = 0;
        if (count.empty() || count[0] == '+' || count[0] == '-' || reference_int(count, r) != RefNumber::Ok ||
            r < 1) {
            fail("invalid repeat count:", token);
            return o;
        }
        for (int k = 0; k < r && passed < 3; ++k) {
            if (value.empty()) ++passed;
            else if (!assign(value)) return o;
        }
    }
}

// A finite real through E19.12 and back through the free-form reader.
void round_trip(double v) {
    if (!std::isfinite(v)) return;
    const std::string field = io::format_exponent(v, 19, 12);
    check(field.size() == 19, "E19.12 field not 19 characters", field);
    check(field.find('*') == std::string::npos, "E19.12 field of a finite value in asterisks", field);
    std::string_view digits = field;
    digits.remove_prefix(digits.find_first_not_of(' '));
    double expected = 0.0;
    const RefNumber ref = reference_real(digits, 0, expected);
    check(ref != RefNumber::Malformed, "E19.12 field not a number", field);

    double r = kFirst0;
    const io::Target target[] = {&r};
    TextLines lines(field);
    try {
        check(io::read_free_form(target, lines) == io::ReadResult::Done, "E19.12 field read to End", field);
    } catch (const io::InputError& e) {
        // Only a value rounded up beyond the largest double cannot be read back.
        check(ref == RefNumber::OutOfRange, "E19.12 field not read back", field + " " + e.detail);
        return;
    }
    check(ref == RefNumber::Ok, "E19.12 field beyond the largest double read back", field);
    check(same_bits(r, expected), "E19.12 field read back differs from from_chars",
          field + " read " + number(r) + " from_chars " + number(expected));
    check(io::format_exponent(r, 19, 12) == field, "E19.12 field of the value read back differs",
          field + " then " + io::format_exponent(r, 19, 12));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exponents in the two readers are clamped at different sizes; no answer
    // line of a useful length tells them apart.
    if (size > 50000) return 0;
    const std::string_view text = as_text(data, size);

    const Outcome first = product(text);
    const Outcome again = product(text);
    check(same(first, again), "free-form read not deterministic", show(first) + " / " + show(again));
    check(std::isfinite(first.a) && std::isfinite(first.b), "free-form read gave a non-finite real",
          show(first));
    const Outcome ref = reference(text);
    check(same(first, ref), "free-form read differs from the reference", show(first) + " / ref " + show(ref));

    if (first.kind == Outcome::Kind::Done) {
        round_trip(first.a);
        round_trip(first.b);
    }
    if (size >= 8) {
        double v = 0.0;
        std::memcpy(&v, data, sizeof v);
        round_trip(v);
    }
    return 0;
}
