// Lines read through a layout into variables.
#include <algorithm>

#include "io/number_input.hpp"
#include "io/record.hpp"

namespace halmor::io {
namespace {

[[noreturn]] void bad(FailureKind kind, std::string_view what, std::string_view text) {
    throw InputError{kind, std::string(what) + " \"" + std::string(text) + "\""};
}

std::string without_blanks(std::string_view field) {
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != ' ') s.push_back(c);
    return s;
}

}  // namespace

int int_field(std::string_view field) {
    std::string s = without_blanks(field);
    if (s.empty()) return 0;
    int v = 0;
    if (!parse_int(s, v)) bad(FailureKind::MalformedField, "in integer field", field);
    return v;
}

double real_field(std::string_view field, int d) {
    std::string s = without_blanks(field);
    if (s.empty()) return 0.0;
    double v = 0.0;
    switch (parse_real(s, d, v)) {
        case RealParse::Ok: return v;
        case RealParse::OutOfRange: bad(FailureKind::MalformedField, "number out of range in real field", field);
        case RealParse::Malformed: break;
    }
    bad(FailureKind::MalformedField, "in real field", field);
}


ReadResult read_record_set(const Layout& layout, std::span<const Target> targets,
                           LineSource& source) {
    std::string_view line;
    if (!source.next(line)) return ReadResult::End;
    std::size_t pos = 0;
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = layout.edits.size();
    auto field = [&](std::size_t w) {
        // The line counts as padded with blanks to any length.
        std::string f(w, ' ');
        if (pos < line.size()) {
            std::size_t k = std::min(w, line.size() - pos);
            f.replace(0, k, line.substr(pos, k));
        }
        pos += w;
        return f;
    };
    for (;;) {
        if (i == n) {
            if (next == targets.size()) break;
            // A restart without a value edit would never fill a variable.
            if (!layout.restart_has_value)
                throw LayoutError("variables outlast a layout whose restart holds no value edit");
            if (!source.next(line)) return ReadResult::End;
            pos = 0;
            i = layout.reversion;
            continue;
        }
        const Edit& e = layout.edits[i++];
        switch (e.code) {
            case Code::Literal: throw LayoutError("text in a layout used for reading");
            case Code::X: pos += static_cast<std::size_t>(e.width); continue;
            case Code::T: pos = static_cast<std::size_t>(e.width - 1); continue;
            case Code::Slash:
                if (!source.next(line)) return ReadResult::End;
                pos = 0;
                continue;
            default: break;
        }
        if (next == targets.size()) break;
        const Target& t = targets[next++];
        if (e.code == Code::A) {
            const auto* tt = std::get_if<TextTarget>(&t);
            if (!tt) throw LayoutError("A edit read into a number");
            std::size_t w = e.width < 0 ? tt->size : static_cast<std::size_t>(e.width);
            std::string f = field(w);
            if (w >= tt->size) {
                // A longer field gives the variable its rightmost characters.
                f.copy(tt->data, tt->size, w - tt->size);
            } else {
                f.copy(tt->data, w);
                std::fill(tt->data + w, tt->data + tt->size, ' ');
            }
        } else if (e.code == Code::I) {
            auto* p = std::get_if<int*>(&t);
            if (!p) throw LayoutError("I edit read into a non-integer");
            **p = int_field(field(static_cast<std::size_t>(e.width)));
        } else {
            auto* p = std::get_if<double*>(&t);
            if (!p) throw LayoutError("real edit read into a non-real");
            **p = real_field(field(static_cast<std::size_t>(e.width)), e.digits);
        }
    }
    return ReadResult::Done;
}

}  // namespace halmor::io
