// Free-form answers: arbitrary bytes, split into lines at LF, read into an
// integer and two reals the way the dialogue reads "pH and temperature".
//
// Properties:
//  - the read ends Done, End or Bad, and nothing is thrown; trouble() is empty
//    unless the read is Bad;
//  - reading the same text again gives the same result and the same values;
//  - a real that was read is finite (never NaN or Inf);
//  - result, values and trouble text agree with a reference reading written
//    here, whose numbers come from std::from_chars on normalised text; the
//    value in the trouble text is quoted as a diagnostic shows outside text
//    (control bytes as \xNN, at most 60 characters);
//  - a real written as E19.12 and read back in free form equals
//    std::from_chars of the written digits, and writes as the same field again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/line_io.hpp"
#include "io/number_forms.hpp"
#include "io/record.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace halmor::fuzz;
namespace io = halmor::io;

// The values the variables hold before the read; a null value keeps them.
constexpr int kInt0 = -7;
constexpr double kFirst0 = 0.25;
constexpr double kSecond0 = -1.5;

struct Outcome {
    io::ReadStatus kind = io::ReadStatus::Done;
    std::string detail;  // the trouble text of a Bad read
    // The reference's trouble: the words before the value and the value
    // itself, which the product quotes.
    std::string words;
    std::string value;
    int i = kInt0;
    double a = kFirst0;
    double b = kSecond0;
};

bool same_values(const Outcome& x, const Outcome& y) {
    return x.kind == y.kind && x.i == y.i && same_bits(x.a, y.a) && same_bits(x.b, y.b);
}

// The product's outcome x against the reference's r: the same values, and the
// trouble text the reference's words followed by its value quoted.
bool agrees(const Outcome& x, const Outcome& r) {
    if (!same_values(x, r)) return false;
    if (x.kind != io::ReadStatus::Bad) return x.detail.empty();
    return x.detail.starts_with(r.words) && quoted_as(std::string_view(x.detail).substr(r.words.size()), r.value, 60);
}

std::string number(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string show(const Outcome& o) {
    const char* k = o.kind == io::ReadStatus::Done ? "Done" : o.kind == io::ReadStatus::End ? "End" : "Error";
    return std::string(k) + " i=" + std::to_string(o.i) + " a=" + number(o.a) + " b=" + number(o.b) +
           (o.detail.empty() ? "" : " detail=" + o.detail) + (o.words.empty() ? "" : " words=" + o.words);
}

Outcome product(std::string_view text) {
    Outcome o;
    TextLines lines(text);
    io::Targets targets;
    targets.add(o.i).add(o.a).add(o.b);
    try {
        io::FreeFormReader r(lines);
        io::get(r, targets);
        o.kind = r.finish();
        o.detail = r.trouble();
    } catch (const io::Failure& f) {
        broken("free-form read threw", f.message());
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
        o.kind = io::ReadStatus::End;
        return o;
    }
    std::size_t passed = 0;
    bool after_comma = true;
    auto fail = [&](const char* words, std::string_view token) {
        o.kind = io::ReadStatus::Bad;
        o.words = words;
        o.value = token;
    };
    auto assign = [&](std::string_view token) {
        if (passed == 0) {
            int v = 0;
            if (reference_int(token, v) != RefNumber::Ok) {
                fail("not an integer: ", token);
                return false;
            }
            o.i = v;
        } else {
            double v = 0.0;
            switch (reference_real(token, 0, v)) {
                case RefNumber::Ok: (passed == 1 ? o.a : o.b) = v; break;
                case RefNumber::OutOfRange: fail("number out of range: ", token); return false;
                case RefNumber::Malformed: fail("not a number: ", token); return false;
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
                o.kind = io::ReadStatus::End;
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
            fail("invalid repeat count ", token);
            return o;
        }
        for (int k = 0; k < r && passed < 3; ++k) {
            if (value.empty()) ++passed;
            else if (!assign(value)) return o;
        }
    }
}

std::string e19_12(double v) {
    std::string field;
    io::put_exponent(field, v, 19, 12);
    return field;
}

// A finite real through E19.12 and back through the free-form reader.
void round_trip(double v) {
    if (!std::isfinite(v)) return;
    const std::string field = e19_12(v);
    check(field.size() == 19, "E19.12 field not 19 characters", field);
    check(field.find('*') == std::string::npos, "E19.12 field of a finite value in asterisks", field);
    std::string_view digits = field;
    digits.remove_prefix(digits.find_first_not_of(' '));
    double expected = 0.0;
    const RefNumber ref = reference_real(digits, 0, expected);
    check(ref != RefNumber::Malformed, "E19.12 field not a number", field);

    double r = kFirst0;
    TextLines lines(field);
    io::FreeFormReader reader(lines);
    reader.get(r);
    const io::ReadStatus status = reader.finish();
    check(status != io::ReadStatus::End, "E19.12 field read to End", field);
    if (status == io::ReadStatus::Bad) {
        // Only a value rounded up beyond the largest double cannot be read back.
        check(ref == RefNumber::OutOfRange, "E19.12 field not read back", field + " " + reader.trouble());
        return;
    }
    check(ref == RefNumber::Ok, "E19.12 field beyond the largest double read back", field);
    check(same_bits(r, expected), "E19.12 field read back differs from from_chars",
          field + " read " + number(r) + " from_chars " + number(expected));
    check(e19_12(r) == field, "E19.12 field of the value read back differs", field + " then " + e19_12(r));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exponents in the two readers are clamped at different sizes; no answer
    // line of a useful length tells them apart.
    if (size > 50000) return 0;
    const std::string_view text = as_text(data, size);

    const Outcome first = product(text);
    const Outcome again = product(text);
    check(same_values(first, again) && first.detail == again.detail, "free-form read not deterministic",
          show(first) + " / " + show(again));
    check(std::isfinite(first.a) && std::isfinite(first.b), "free-form read gave a non-finite real",
          show(first));
    const Outcome ref = reference(text);
    check(agrees(first, ref), "free-form read differs from the reference", show(first) + " / ref " + show(ref));

    if (first.kind == io::ReadStatus::Done) {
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
