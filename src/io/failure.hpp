// The two ways a run ends before its last step: a plain stop, and a failure
// that ends the run with one diagnostic line. Both unwind to the entry point,
// which closes every unit with the records written so far.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace halmor {

// A plain stop: the run ends without a word, exit status 0.
struct Stop {};

enum class FailureKind {
    EndOfInput,      // a read met the end of its input and has no end-of-file branch
    MalformedValue,  // a free-form value that cannot be read as a number
    MalformedField,  // a character that cannot be part of a number in a numeric field
    OpenMissing,     // a data file that must exist does not (or cannot be read)
    OpenCreate,      // a file that cannot be created or replaced
    WriteFailed,     // a record that could not be written to its file
    DoesNotFit,      // a data file whose content does not fit the tables
};

const char* describe(FailureKind kind);

// A failure ends the run with exit status 2 and a diagnostic naming the
// failure, the unit and its file, and the place in the program.
class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, int unit, std::string file, std::string detail,
            std::source_location where);

    FailureKind kind() const { return kind_; }
    int unit() const { return unit_; }
    const std::string& file() const { return file_; }
    const std::string& detail() const { return detail_; }
    const std::source_location& where() const { return where_; }

    // The one diagnostic line, without its line end.
    std::string diagnostic() const;

private:
    FailureKind kind_;
    int unit_;
    std::string file_;
    std::string detail_;
    std::source_location where_;
};

}  // namespace halmor
