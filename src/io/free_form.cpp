// Free-form answers: values in any spacing, separated by blanks, commas or
// line ends, with slash, null values and repeat counts.
#include "io/failure.hpp"
#include "io/number_input.hpp"
#include "io/record.hpp"
#include "io/text.hpp"

namespace halmor::io {
namespace {

// Tabs count as blanks here, so a tab-separated value list splits the same way as a
// space-separated one.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The end of a line also ends a value, but through the bounds checks in value(), not through this
// test.
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

}  // namespace

// An empty source sets End here, so the first value() call already returns false.
FreeFormReader::FreeFormReader(LineSource& source) : source_(source) {
    if (!source_.next(line_)) status_ = ReadStatus::End;
}

// Hands out the next value's text; empty text is a null value. Returns false once a slash has
// ended the answer, the input has run out, or a value was bad.
bool FreeFormReader::value(std::string_view& text) {
    if (status_ != ReadStatus::Done || ended_) return false;
    // Copies left over from an r*value token are served before any more text is scanned.
    if (repeat_left_ > 0) {
        --repeat_left_;
        text = repeat_value_;
        return true;
    }
    for (;;) {
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
        if (pos_ >= line_.size()) {
            // The end of a line separates like a blank; the answer goes on.
            if (!source_.next(line_)) {
                status_ = ReadStatus::End;
                return false;
            }
            pos_ = 0;
            continue;
        }
        const char c = line_[pos_];
        // After a slash every later call returns false, so the variables not yet read keep their
        // values.
        if (c == '/') {
            ended_ = true;
            return false;
        }
        // A comma right after a value only separates. A comma after another comma gives a null
        // value, so "1,,3" reads as 1, null, 3.
        if (c == ',') {
            ++pos_;
            if (after_separator_) {
                text = {};  // a null value: the variable keeps its value
                return true;
            }
            after_separator_ = true;
            continue;
        }
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
        const std::string_view token = line_.substr(start, pos_ - start);
        after_separator_ = false;
        // Every token read is kept in taken_, joined by " and ".
        if (!taken_.empty()) taken_ += " and ";
        taken_ += token;
        // Called while pos_ still points at the character that ended the token, which may be a
        // comma.
        look_for_decimal_comma(token);
        const std::size_t star = token.find('*');
        if (star == std::string_view::npos) {
            text = token;
            return true;
        }
        int r = 0;
        const std::string_view count = token.substr(0, star);
        // The count must be plain digits of at least 1, so "0*5", "-2*5" and "*5" all fail.
        if (count.empty() || count[0] == '+' || count[0] == '-' || !parse_int(count, r) || r < 1) {
            status_ = ReadStatus::Bad;
            trouble_ = "invalid repeat count " + quoted_text(token);
            return false;
        }
        // r*value stands for r copies of the value, r* for r null values.
        repeat_value_ = token.substr(star + 1);
        // For "3*7" this call gives "7" and two more remain. "2*" gives empty text twice, and each
        // empty text is a null value.
        repeat_left_ = r - 1;
        text = repeat_value_;
        return true;
    }
}

// Records only the first digit-ending token that is followed by a comma and more digits, and only
// if joining them with a point parses. For "3,25", "3.25" parses, so "3,25" and its line are kept.
void FreeFormReader::look_for_decimal_comma(std::string_view token) {
    if (!decimal_comma_.empty() || token.empty() || !is_digit(token.back())) return;
    if (pos_ + 1 >= line_.size() || line_[pos_] != ',' || !is_digit(line_[pos_ + 1])) return;
    std::size_t end = pos_ + 1;
    while (end < line_.size() && !ends_value(line_[end])) ++end;
    const std::string_view after = line_.substr(pos_ + 1, end - pos_ - 1);
    // A value that has its point already (7.5,25) is one of two values.
    std::string joined(token);
    joined += '.';
    joined += after;
    double v = 0.0;
    if (token.find('.') != std::string_view::npos || parse_real(joined, 0, v) != RealParse::Ok) return;
    decimal_comma_ = std::string(token) + ',' + std::string(after);
    decimal_comma_line_ = std::string(line_);
}

void FreeFormReader::get(int& v) {
    std::string_view t;
    // A null value leaves v as it was.
    if (!value(t) || t.empty()) return;
    int x = 0;
    if (!parse_int(t, x)) {
        status_ = ReadStatus::Bad;
        trouble_ = "not an integer: " + quoted_text(t);
        return;
    }
    v = x;
}

void FreeFormReader::get(double& v) {
    std::string_view t;
    if (!value(t) || t.empty()) return;
    double x = 0.0;
    switch (parse_real(t, 0, x)) {
        case RealParse::Ok: v = x; return;
        case RealParse::OutOfRange: trouble_ = "number out of range: " + quoted_text(t); break;
        case RealParse::Malformed: trouble_ = "not a number: " + quoted_text(t); break;
    }
    status_ = ReadStatus::Bad;
}

// Text variables have no free-form reading; reaching this is a program fault.
void FreeFormReader::get(std::span<char>) { throw Failure(FailureKind::Fault, "a free-form read into a text"); }

}  // namespace halmor::io
