// The record machinery: items written through a layout into lines, lines read
// through a layout into variables, and free-form answers. Pure functions over
// lines; the unit table (units.hpp) connects them to the console and files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/failure.hpp"
#include "io/layout.hpp"

namespace halmor::io {

// A value to be written: an integer, a real or a text.
using Item = std::variant<long long, double, std::string_view>;

// A variable to be read into: an integer, a real or a fixed-length text.
struct TextTarget {
    char* data;
    std::size_t size;
};
using Target = std::variant<int*, double*, TextTarget>;

// Writes the items through the layout; lines is cleared and receives every
// line of the record set (without line ends).
void write_record_set(const Layout& layout, std::span<const Item> items,
                      std::vector<std::string>& lines);

// The lines a read consumes, one at a time.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line, or false at the end of the input.
    virtual bool next(std::string_view& line) = 0;
};

// Bad characters in what was read; the unit table adds unit, file and place.
struct InputError {
    FailureKind kind;
    std::string detail;
};

enum class ReadResult { Done, End };

// Reads whole lines through the layout into the targets. Returns End when the
// input ends before the read is complete. Throws InputError.
ReadResult read_record_set(const Layout& layout, std::span<const Target> targets,
                           LineSource& source);

// Reads a free-form answer into the targets (integers and reals): blanks,
// commas and line ends separate; a slash ends the answer; null values and
// r*value / r* repeats; the rest of the last line read is skipped. Throws
// InputError.
ReadResult read_free_form(std::span<const Target> targets, LineSource& source);

// Field conversions of a layout read, exposed for tests: blanks are ignored,
// an all-blank field is zero, a real without a point takes d implied decimals.
int int_field(std::string_view field);
double real_field(std::string_view field, int d);

}  // namespace halmor::io
