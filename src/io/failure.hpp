// A failure ends the run: one type with its kind, a message naming what the
// user can act on, and the place of the statement. The entry point catches
// it, closes every file with the records written so far, writes the one
// diagnostic line and returns exit status 2.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "io/place.hpp"

namespace halmor::io {

enum class FailureKind {
    EndOfInput,      // a read met the end of its input and has no end-of-file branch
    MalformedValue,  // a free-form answer that cannot be read as a number
    MalformedField,  // a character that cannot be part of a number in a numeric field
    LineTooLong,     // an answer or data line beyond the length the reader takes
    OpenMissing,     // a data file that must exist does not, or cannot be opened
    NotRegular,      // a data file that is a folder, FIFO or device
    SameFile,        // a file already connected to another unit of the run
    OpenCreate,      // a written file that cannot be created or replaced
    NoFolder,        // the folder of the run no longer exists
    ReadFailed,      // the system failed a read
    WriteFailed,     // the system failed a write: full disk, file too large, I/O error
    ConsoleClosed,   // a standard stream closed at the start
    DoesNotFit,      // a data file whose content does not fit the tables
    OutOfMemory,     // the memory a step needs could not be had
    Fault,           // a fault of the program itself
};

// A diagnostic as data: its kind, its text and the place of the statement.
// It is formatted once, where it is shown: a line on the error stream, or a
// sample's status in a summary.
struct Diagnostic {
    FailureKind kind = FailureKind::Fault;
    std::string text;
    Place where;
};

// The diagnostic on one line of at most `limit` characters, as a user reads
// it (a summary's status): "internal fault: " before a fault of the program,
// then the text. The place in the program is never shown here.
std::string diagnostic_text(const Diagnostic& d, std::size_t limit);
// The line on the error stream: "halmor: " and the diagnostic's text, at most
// 300 characters in all; a fault of the program ends with its place in
// brackets (when known and when it fits), for the report of the fault.
std::string diagnostic_line(const Diagnostic& d);

class Failure : public std::exception {
public:
    Failure(FailureKind kind, std::string message, Place where = {});

    FailureKind kind() const { return d_.kind; }
    bool has_place() const { return d_.where.line != 0; }
    const std::string& message() const { return d_.text; }
    const char* what() const noexcept override { return d_.text.c_str(); }
    const Diagnostic& data() const { return d_; }

    // The line on the error stream (diagnostic_line).
    std::string diagnostic() const { return diagnostic_line(d_); }

private:
    Diagnostic d_;
};

// Text from outside (an answer, a data line, a file name) made fit for a
// one-line diagnostic: control bytes and invalid UTF-8 written as \xNN, cut
// to at most `limit` characters with "..." at the end, in double quotes.
std::string quoted_text(std::string_view text, std::size_t limit = 60);
// The same without the quotes: text from outside shown as part of a message
// (a column's heading, a path).
std::string escaped_text(std::string_view text, std::size_t limit = 60);

// The text of an errno value ("No space left on device").
std::string system_error_text(int err);

}  // namespace halmor::io
