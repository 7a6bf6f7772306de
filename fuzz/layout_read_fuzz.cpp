// Layout reads of data-file lines: the catalogue line (A20,F2.0,T40,F8.5), the
// gas-record head (A20,1X,F8.4,I2) and the gas record
// (A20,1X,F8.4,I2,1X,7(F6.3,I2)) with 0 to 9 terms (more than 7 restart at
// the group on a new line).
//
// The first byte picks the layout and the number of terms; the rest is split
// into lines at LF.
//
// Properties:
//  - the read returns Done or End, or throws InputError for a malformed
//    field; nothing else escapes;
//  - the result, every variable and the diagnostic agree with a reference
//    reading written here: fixed columns, blanks ignored, an all-blank field
//    zero, a real without a point taking the edit's implied decimals, numbers
//    from std::from_chars;
//  - a real that was read is finite.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/layout.hpp"
#include "io/record.hpp"
#include "fuzz_support.hpp"

namespace {

using halmor::FailureKind;
using namespace halmor::fuzz;
namespace io = halmor::io;

constexpr std::size_t kNameSize = 20;
constexpr int kInt0 = -9;
constexpr double kReal0 = 0.75;

// Where one variable comes from: the line, its first column (from 0), the
// width, and for a real the implied decimals.
struct Field {
    enum class Kind { Text, Int, Real } kind;
    std::size_t line;
    std::size_t column;
    std::size_t width;
    int digits = 0;
};

struct Case {
    std::string_view layout;
    std::vector<Field> fields;
};

Case pick(std::uint8_t selector) {
    using K = Field::Kind;
    switch (selector % 3) {
        case 0:
            return {"(A20,F2.0,T40,F8.5)", {{K::Text, 0, 0, 20}, {K::Real, 0, 20, 2, 0}, {K::Real, 0, 39, 8, 5}}};
        case 1:
            return {"(A20,1X,F8.4,I2)", {{K::Text, 0, 0, 20}, {K::Real, 0, 21, 8, 4}, {K::Int, 0, 29, 2}}};
        default: {
            Case c{"(A20,1X,F8.4,I2,1X,7(F6.3,I2))",
                   {{K::Text, 0, 0, 20}, {K::Real, 0, 21, 8, 4}, {K::Int, 0, 29, 2}}};
            const std::size_t terms = (selector / 3) % 10;
            for (std::size_t j = 0; j < terms; ++j) {
                const std::size_t line = j / 7;
                const std::size_t column = (line == 0 ? 32 : 0) + 8 * (j % 7);
                c.fields.push_back({K::Real, line, column, 6, 3});
                c.fields.push_back({K::Int, line, column + 6, 2});
            }
            return c;
        }
    }
}

struct Outcome {
    enum class Kind { Done, End, Error } kind = Kind::Done;
    std::string detail;
    std::string name = std::string(kNameSize, '#');
    std::vector<int> ints;
    std::vector<double> reals;
};

bool same(const Outcome& x, const Outcome& y) {
    if (x.kind != y.kind || x.detail != y.detail || x.name != y.name || x.ints != y.ints) return false;
    for (std::size_t k = 0; k < x.reals.size(); ++k)
        if (!same_bits(x.reals[k], y.reals[k])) return false;
    return true;
}

std::string show(const Outcome& o) {
    std::string s = o.kind == Outcome::Kind::Done ? "Done" : o.kind == Outcome::Kind::End ? "End" : "Error";
    s += " name=\"" + o.name + "\"";
    for (int v : o.ints) s += " i=" + std::to_string(v);
    for (double v : o.reals) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s += " r=" + std::string(buf, r.ptr);
    }
    if (!o.detail.empty()) s += " detail=" + o.detail;
    return s;
}

Outcome fresh(const Case& c) {
    Outcome o;
    for (const Field& f : c.fields) {
        if (f.kind == Field::Kind::Int) o.ints.push_back(kInt0);
        if (f.kind == Field::Kind::Real) o.reals.push_back(kReal0);
    }
    return o;
}

Outcome product(const Case& c, const io::Layout& layout, std::string_view text) {
    Outcome o = fresh(c);
    std::vector<io::Target> targets;
    std::size_t ni = 0;
    std::size_t nr = 0;
    for (const Field& f : c.fields) {
        switch (f.kind) {
            case Field::Kind::Text: targets.emplace_back(io::TextTarget{o.name.data(), kNameSize}); break;
            case Field::Kind::Int: targets.emplace_back(&o.ints[ni++]); break;
            case Field::Kind::Real: targets.emplace_back(&o.reals[nr++]); break;
        }
    }
    TextLines lines(text);
    try {
        o.kind = io::read_record_set(layout, targets, lines) == io::ReadResult::Done ? Outcome::Kind::Done
                                                                                     : Outcome::Kind::End;
    } catch (const io::InputError& e) {
        check(e.kind == FailureKind::MalformedField, "layout read error of another kind", e.detail);
        o.kind = Outcome::Kind::Error;
        o.detail = e.detail;
    }
    return o;
}

Outcome reference(const Case& c, std::string_view text) {
    Outcome o = fresh(c);
    std::vector<std::string_view> lines;
    TextLines source(text);
    for (std::string_view l; source.next(l);) lines.push_back(l);
    if (lines.empty()) {
        o.kind = Outcome::Kind::End;
        return o;
    }
    std::size_t ni = 0;
    std::size_t nr = 0;
    for (const Field& f : c.fields) {
        if (f.line >= lines.size()) {
            o.kind = Outcome::Kind::End;
            return o;
        }
        // The columns of the field, the line padded with blanks.
        std::string field(f.width, ' ');
        const std::string_view line = lines[f.line];
        for (std::size_t k = 0; k < f.width && f.column + k < line.size(); ++k) field[k] = line[f.column + k];
        std::string packed;
        for (char ch : field)
            if (ch != ' ') packed.push_back(ch);
        if (f.kind == Field::Kind::Text) {
            o.name = field;
        } else if (f.kind == Field::Kind::Int) {
            int v = 0;
            if (!packed.empty() && reference_int(packed, v) != RefNumber::Ok) {
                o.kind = Outcome::Kind::Error;
                o.detail = "in integer field \"" + field + "\"";
                return o;
            }
            o.ints[ni++] = v;
        } else {
            double v = 0.0;
            if (!packed.empty()) {
                switch (reference_real(packed, f.digits, v)) {
                    case RefNumber::Ok: break;
                    case RefNumber::OutOfRange:
                        o.kind = Outcome::Kind::Error;
                        o.detail = "number out of range in real field \"" + field + "\"";
                        return o;
                    case RefNumber::Malformed:
                        o.kind = Outcome::Kind::Error;
                        o.detail = "in real field \"" + field + "\"";
                        return o;
                }
            }
            o.reals[nr++] = v;
        }
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 50000) return 0;
    const Case c = pick(data[0]);
    const std::string_view text = as_text(data + 1, size - 1);
    const io::Layout layout = io::parse_layout(c.layout);

    const Outcome got = product(c, layout, text);
    for (double v : got.reals) check(std::isfinite(v), "layout read gave a non-finite real", show(got));
    const Outcome ref = reference(c, text);
    check(same(got, ref), "layout read differs from the reference",
          std::string(c.layout) + ": " + show(got) + " / ref " + show(ref));
    return 0;
}
