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
    Fault,           // a fault of the program itself
};

class Failure : public std::exception {
public:
    Failure(FailureKind kind, std::string message, Place where = {});

    FailureKind kind() const { return kind_; }
    bool has_place() const { return where_.line != 0; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // The diagnostic: "halmor: " and the message, the place in brackets when
    // known; one line of at most 300 characters.
    std::string diagnostic() const;

private:
    FailureKind kind_;
    std::string message_;
    Place where_;
};

// Text from outside (an answer, a data line, a file name) made fit for a
// one-line diagnostic: control bytes and invalid UTF-8 written as \xNN, cut
// to at most `limit` characters with "..." at the end, in double quotes.
std::string quoted_text(std::string_view text, std::size_t limit = 60);

// The text of an errno value ("No space left on device").
std::string system_error_text(int err);

}  // namespace halmor::io
