// Layouts: the parenthesised field notation every line is written and read
// through, e.g. "(6X,A8,3X,3(E11.5,4X))". A layout is parsed once into a flat
// list of edits with the repeat counts unrolled.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halmor::io {

enum class Code : unsigned char {
    Literal,  // quoted text
    X,        // nX: move n columns right
    T,        // Tn: move to column n
    Slash,    // end the line, start a new one
    A,        // text; width < 0 means "as long as the value"
    I,        // integer
    F,        // fixed form
    E,        // exponent form
    G,        // general form
};

struct Edit {
    Code code = Code::Literal;
    int width = -1;    // w of Aw, Iw, Fw.d ...; n of nX and Tn
    int digits = 0;    // d of Fw.d, Ew.d, Gw.d
    std::string text;  // the characters of a literal

    bool is_value() const { return code >= Code::A; }
};

struct Layout {
    std::vector<Edit> edits;     // in order, repeats unrolled
    std::size_t reversion = 0;   // edit where a restart begins: the last top-level group, or 0
    bool has_value = false;      // at least one value edit
    bool restart_has_value = false;  // a value edit at or after the restart point
};

// A layout that cannot be parsed is a fault of the program, not of its input.
class LayoutError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

Layout parse_layout(std::string_view text);

}  // namespace halmor::io
