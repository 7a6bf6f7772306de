// Free-form answers: values in any spacing, separated by blanks, commas or
// line ends, with slash, null values and repeat counts.
#include "io/number_input.hpp"
#include "io/record.hpp"

namespace halmor::io {


namespace {

[[noreturn]] void bad(FailureKind kind, std::string_view what, std::string_view text) {
    throw InputError{kind, std::string(what) + " \"" + std::string(text) + "\""};
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

void assign(const Target& t, std::string_view token) {
    if (auto* p = std::get_if<int*>(&t)) {
        int v = 0;
        if (!parse_int(token, v)) bad(FailureKind::MalformedValue, "not an integer:", token);
        **p = v;
    } else if (auto* q = std::get_if<double*>(&t)) {
        double v = 0.0;
        switch (parse_real(token, 0, v)) {
            case RealParse::Ok: **q = v; return;
            case RealParse::OutOfRange: bad(FailureKind::MalformedValue, "number out of range:", token);
            case RealParse::Malformed: bad(FailureKind::MalformedValue, "not a number:", token);
        }
    } else {
        throw LayoutError("free-form read into a text");
    }
}

}  // namespace

ReadResult read_free_form(std::span<const Target> targets, LineSource& source) {
    std::string_view line;
    if (!source.next(line)) return ReadResult::End;
    std::size_t pos = 0;
    std::size_t next = 0;
    // A comma seen since the last value (or the start of the answer): a
    // further comma then stands for a null value.
    bool after_separator = true;
    while (next < targets.size()) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos >= line.size()) {
            // The end of a line separates like a blank; the answer goes on.
            if (!source.next(line)) return ReadResult::End;
            pos = 0;
            continue;
        }
        char c = line[pos];
        if (c == '/') return ReadResult::Done;
        if (c == ',') {
            ++pos;
            if (after_separator) ++next;  // null value: the variable keeps its value
            after_separator = true;
            continue;
        }
        std::size_t start = pos;
        while (pos < line.size() && !ends_token(line[pos])) ++pos;
        std::string_view token = line.substr(start, pos - start);
        after_separator = false;
        std::size_t star = token.find('*');
        if (star == std::string_view::npos) {
            assign(targets[next++], token);
            continue;
        }
        int r = 0;
        std::string_view count = token.substr(0, star);
        if (count.empty() || count[0] == '+' || count[0] == '-' || !parse_int(count, r) || r < 1)
            bad(FailureKind::MalformedValue, "invalid repeat count:", token);
        std::string_view value = token.substr(star + 1);
        for (int k = 0; k < r && next < targets.size(); ++k) {
            if (value.empty())
                ++next;  // r* stands for r null values
            else
                assign(targets[next++], value);
        }
    }
    return ReadResult::Done;
}

}  // namespace halmor::io
