// Layout reads of data-file lines: the catalogue line (A20,F2.0,T40,F8.5), the
// gas-record head (A20,1X,F8.4,I2) and the gas record
// (A20,1X,F8.4,I2,1X,7(F6.3,I2)) with 0 to 9 terms (more than 7 restart at
// the group on a new line).
//
// The first byte picks the layout and the number of terms; the rest is split
// into lines at LF.
//
// Properties:
//  - the read ends Done, End or Bad, and nothing is thrown; trouble() is empty
//    unless the read is Bad;
//  - the result, every variable, the lines taken and the trouble text agree
//    with a reference reading written here: fixed columns, blanks ignored, an
//    all-blank field zero, a real without a point taking the edit's implied
//    decimals, numbers from std::from_chars; the trouble names the field,
//    quoted as a diagnostic shows outside text, and its columns;
//  - a real that was read is finite.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/layout.hpp"
#include "io/line_io.hpp"
#include "io/record.hpp"
#include "fuzz_support.hpp"

namespace {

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
    io::ReadStatus kind = io::ReadStatus::Done;
    std::string detail;  // the product's trouble text
    // The reference's trouble: the words before the field, the field (which
    // the product quotes) and the columns after it.
    std::string words;
    std::string field;
    std::string columns;
    std::size_t taken = 0;  // lines the read took
    std::string name = std::string(kNameSize, '#');
    std::vector<int> ints;
    std::vector<double> reals;
};

// The product's outcome x against the reference's r.
bool agrees(const Outcome& x, const Outcome& r) {
    if (x.kind != r.kind || x.taken != r.taken || x.name != r.name || x.ints != r.ints) return false;
    for (std::size_t k = 0; k < x.reals.size(); ++k)
        if (!same_bits(x.reals[k], r.reals[k])) return false;
    if (x.kind != io::ReadStatus::Bad) return x.detail.empty();
    const std::string_view d = x.detail;
    if (!d.starts_with(r.words) || !d.ends_with(r.columns) || d.size() < r.words.size() + r.columns.size())
        return false;
    return quoted_as(d.substr(r.words.size(), d.size() - r.words.size() - r.columns.size()), r.field, 60);
}

std::string show(const Outcome& o) {
    std::string s = o.kind == io::ReadStatus::Done ? "Done" : o.kind == io::ReadStatus::End ? "End" : "Error";
    s += " name=\"" + o.name + "\"";
    for (int v : o.ints) s += " i=" + std::to_string(v);
    for (double v : o.reals) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s += " r=" + std::string(buf, r.ptr);
    }
    s += " taken=" + std::to_string(o.taken);
    if (!o.detail.empty()) s += " detail=" + o.detail;
    if (!o.words.empty()) s += " words=" + o.words + " columns=" + o.columns;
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
    io::Targets targets;
    std::size_t ni = 0;
    std::size_t nr = 0;
    for (const Field& f : c.fields) {
        switch (f.kind) {
            case Field::Kind::Text: targets.add(std::span<char>(o.name.data(), kNameSize)); break;
            case Field::Kind::Int: targets.add(o.ints[ni++]); break;
            case Field::Kind::Real: targets.add(o.reals[nr++]); break;
        }
    }
    TextLines lines(text);
    try {
        io::RecordReader r(layout, lines);
        io::get(r, targets);
        o.kind = r.finish();
        o.detail = r.trouble();
    } catch (const io::Failure& f) {
        broken("layout read threw", f.message());
    }
    o.taken = lines.taken();
    return o;
}

Outcome reference(const Case& c, std::string_view text) {
    Outcome o = fresh(c);
    std::vector<std::string_view> lines;
    TextLines source(text);
    for (std::string_view l; source.next(l);) lines.push_back(l);
    if (lines.empty()) {
        o.kind = io::ReadStatus::End;
        return o;
    }
    // The lines a read takes: up to the line of its last field, or all there
    // are when they end first.
    o.taken = std::min(c.fields.back().line + 1, lines.size());
    const auto fail = [&](const char* words, const std::string& field, const Field& f) {
        o.kind = io::ReadStatus::Bad;
        o.words = std::string(words) + " ";
        o.field = field;
        const std::size_t first = f.column + 1;
        const std::size_t last = f.column + f.width;
        o.columns = f.width == 1 ? " in column " + std::to_string(first)
                                 : " in columns " + std::to_string(first) + "-" + std::to_string(last);
        // A read ends at its first bad field, on that field's line.
        o.taken = f.line + 1;
    };
    std::size_t ni = 0;
    std::size_t nr = 0;
    for (const Field& f : c.fields) {
        if (f.line >= lines.size()) {
            o.kind = io::ReadStatus::End;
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
                fail("malformed integer", field, f);
                return o;
            }
            o.ints[ni++] = v;
        } else {
            double v = 0.0;
            if (!packed.empty()) {
                switch (reference_real(packed, f.digits, v)) {
                    case RefNumber::Ok: break;
                    case RefNumber::OutOfRange: fail("number out of range", field, f); return o;
                    case RefNumber::Malformed: fail("malformed number", field, f); return o;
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
    const io::Layout layout = layout_of(c.layout);

    const Outcome got = product(c, layout, text);
    for (double v : got.reals) check(std::isfinite(v), "layout read gave a non-finite real", show(got));
    const Outcome ref = reference(c, text);
    check(agrees(got, ref), "layout read differs from the reference",
          std::string(c.layout) + ": " + show(got) + " / ref " + show(ref));
    return 0;
}
