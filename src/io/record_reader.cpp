// Lines read through a layout into variables.
#include <algorithm>

#include "io/failure.hpp"
#include "io/number_input.hpp"
#include "io/record.hpp"

namespace halmor::io {
namespace {

// The field without its blanks, in a buffer of the reader.
std::string_view without_blanks(std::string_view field, std::string& buf) {
    // The buffer is cleared first, so a buffer reused across calls holds only this field. The view
    // returned points into buf and stays valid only while buf is unchanged. For example, " 1 2"
    // gives "12".
    buf.clear();
    for (char c : field)
        if (c != ' ') buf.push_back(c);
    return buf;
}

}  // namespace

// The first line is read at once. An empty source therefore leaves status_ at End before any item
// is asked for, and every get then returns without touching its variable.
RecordReader::RecordReader(const Layout& layout, LineSource& source) : walker_(layout), source_(source) {
    if (!source_.next(line_)) status_ = ReadStatus::End;
}

// A layout used for reading may hold no quoted text, so reaching any throws a Fault.
void RecordReader::literal(std::string_view) { throw Failure(FailureKind::Fault, "text in a layout used for reading"); }

void RecordReader::fault(const char* why) { throw Failure(FailureKind::Fault, why); }

// Once the reader is no longer ready, a slash reads no further line. Resetting pos_ makes the next
// field start at the first column of the new line.
void RecordReader::slash() {
    if (!ready()) return;
    if (!source_.next(line_)) status_ = ReadStatus::End;
    pos_ = 0;
}

// The next w columns; the line counts as padded with blanks to any length.
std::string_view RecordReader::field(std::size_t w) {
    // The field always has exactly w characters. With line "12", pos_ 0 and w 5 it is "12   ".
    // With pos_ already past the line it is all blanks. pos_ still advances by w, so later fields
    // on a short line read as blanks too.
    field_.assign(w, ' ');
    if (pos_ < line_.size()) {
        const std::size_t k = std::min(w, line_.size() - pos_);
        field_.replace(0, k, line_.substr(pos_, k));
    }
    pos_ += w;
    return field_;
}

void RecordReader::bad(std::string_view what, std::string_view f, std::size_t width) {
    status_ = ReadStatus::Bad;
    // pos_ has already moved past the field, so the first column (counted from 1) is pos_ - width
    // + 1. With pos_ 10 and width 4 the message names columns 7-10.
    const std::size_t first = pos_ - width + 1;
    trouble_.assign(what);
    trouble_ += ' ';
    trouble_ += quoted_text(f);
    if (width == 1) {
        trouble_ += " in column ";
        trouble_ += std::to_string(first);
    } else {
        trouble_ += " in columns ";
        trouble_ += std::to_string(first);
        trouble_ += '-';
        trouble_ += std::to_string(pos_);
    }
}

void RecordReader::get(int& v) {
    if (!ready()) return;
    // ready() is asked again after taking the edit because the walker is handed this reader and
    // the status may have changed along the way.
    const DataEdit e = walker_.next(*this);
    if (!ready()) return;
    if (e.code != Code::I) fault("an integer read through a non-integer edit");
    const auto w = static_cast<std::size_t>(e.width);
    const std::string_view f = field(w);
    std::string buf;
    const std::string_view s = without_blanks(f, buf);
    // An all-blank field reads as zero, not as an error.
    if (s.empty()) {
        v = 0;
        return;
    }
    int x = 0;
    // On a malformed integer the variable keeps its old value, and status_ becomes Bad with a
    // message naming the field and its columns.
    if (!parse_int(s, x)) return bad("malformed integer", f, w);
    v = x;
}

void RecordReader::get(double& v) {
    if (!ready()) return;
    const DataEdit e = walker_.next(*this);
    if (!ready()) return;
    if (e.code != Code::F && e.code != Code::E && e.code != Code::G) fault("a real read through a non-real edit");
    const auto w = static_cast<std::size_t>(e.width);
    const std::string_view f = field(w);
    std::string buf;
    const std::string_view s = without_blanks(f, buf);
    if (s.empty()) {
        v = 0.0;
        return;
    }
    double x = 0.0;
    // The variable changes only on Ok. Both failures leave it as it was and record the trouble
    // through bad.
    switch (parse_real(s, e.digits, x)) {
        case RealParse::Ok: v = x; return;
        case RealParse::OutOfRange: return bad("number out of range", f, w);
        case RealParse::Malformed: return bad("malformed number", f, w);
    }
}

void RecordReader::get(std::span<char> text) {
    if (!ready()) return;
    const DataEdit e = walker_.next(*this);
    if (!ready()) return;
    if (e.code != Code::A) fault("a text read through a non-text edit");
    const std::size_t n = text.size();
    // A width of 0 in an A edit takes the variable's own length as the field width.
    const std::size_t w = e.width == 0 ? n : static_cast<std::size_t>(e.width);
    const std::string_view f = field(w);
    // With w 6, n 4 and field "ABCDEF", the variable gets "CDEF". With w 2 and n 4, "AB" becomes
    // "AB  ".
    if (w >= n) {
        // A longer field gives the variable its rightmost characters.
        std::copy_n(f.data() + (w - n), n, text.data());
    } else {
        std::copy_n(f.data(), w, text.data());
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(w), text.end(), ' ');
    }
}

ReadStatus RecordReader::finish() {
    // The walker runs out the rest of the layout only while the reader is still ready. The status
    // after that is what the statement gets back.
    if (ready()) walker_.finish(*this);
    return status_;
}

}  // namespace halmor::io
