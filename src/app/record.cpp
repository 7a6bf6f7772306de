/*
 * Moves values between typed items and text lines under a parsed layout of edits. write_record_set
 * formats items into lines through LineWriter and the number forms. read_record_set cuts
 * fixed-width fields from the lines of a LineSource into targets. read_free_form splits an answer
 * into tokens separated by blanks, commas or line ends. Both layout walks restart at
 * layout.reversion on a new line when the edits run out while values remain. Both number readers
 * share parse_int and parse_real: malformed numbers raise an InputError quoting the text, and
 * edits that do not fit their item or target raise a LayoutError.
 */
#include "app/record.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "app/number_forms.hpp"

namespace halmor::io {

// ---------------------------------------------------------------- writing

namespace {

// Keeps a 0-based cursor pos_ into the last line. Constructing it empties the caller's vector and
// starts one empty line, so the vector holds at least one line while writing.
class LineWriter {
public:
    explicit LineWriter(std::vector<std::string>& lines) : lines_(lines) {
        lines_.clear();
        lines_.emplace_back();
    }

    std::string& line() { return lines_.back(); }
    void new_line() {
        lines_.emplace_back();
        pos_ = 0;
    }
    void move_right(int n) { pos_ += static_cast<std::size_t>(n); }
    // The column is 1-based as in a T edit: T1 puts the cursor at index 0.
    void move_to(int column) { pos_ = static_cast<std::size_t>(column - 1); }

    // Places characters at the position: blanks fill any gap left by a move.
    void place(std::string_view s) {
        std::string& l = line();
        // Past the end, the gap is filled with blanks. Inside the line, the text overwrites what
        // is there: after a T edit back to column 3, 'ab' replaces columns 3 and 4 and lengthens
        // the line only if it runs past the end.
        if (pos_ >= l.size()) {
            l.append(pos_ - l.size(), ' ');
            l.append(s);
        } else {
            std::size_t end = pos_ + s.size();
            if (end > l.size()) l.resize(end, ' ');
            l.replace(pos_, s.size(), s);
        }
        pos_ += s.size();
    }

    // Formats a field straight into the line when it is placed at its end.
    template <class Put>
    void field(Put&& put) {
        std::string& l = line();
        // At the end of the line the formatter appends in place and the cursor follows the new
        // length. Elsewhere the field is formatted into scratch_, reused from call to call, and
        // then overwrites through place.
        if (pos_ == l.size()) {
            put(l);
            pos_ = l.size();
        } else {
            scratch_.clear();
            put(scratch_);
            place(scratch_);
        }
    }

private:
    std::vector<std::string>& lines_;
    std::size_t pos_ = 0;
    std::string scratch_;
};

// The code's enum value picks the character from the string that names the edit in the message.
[[noreturn]] void mismatch(const Edit& e) {
    throw LayoutError("item does not match edit " + std::string(1, "'XT/AIFEG"[static_cast<int>(e.code)]));
}

void write_value(LineWriter& w, const Edit& e, const Item& item) {
    switch (e.code) {
        case Code::A: {
            const auto* s = std::get_if<std::string_view>(&item);
            if (!s) mismatch(e);
            // A negative width stands for a bare A edit, and the whole text is placed. A longer
            // text is cut to its leftmost width characters. A shorter one is right-justified, so
            // 'Na' under A5 gives three blanks, then Na.
            if (e.width < 0) {
                w.place(*s);
            } else if (s->size() >= static_cast<std::size_t>(e.width)) {
                w.place(s->substr(0, static_cast<std::size_t>(e.width)));
            } else {
                w.field([&](std::string& out) {
                    out.append(static_cast<std::size_t>(e.width) - s->size(), ' ');
                    out.append(*s);
                });
            }
            return;
        }
        case Code::I: {
            // A value edit needs the exact alternative of the item: a long long under an F edit,
            // or a double under I, is a mismatch, not a conversion.
            const auto* v = std::get_if<long long>(&item);
            if (!v) mismatch(e);
            w.field([&](std::string& out) { put_int(out, *v, e.width); });
            return;
        }
        case Code::F:
        case Code::E:
        case Code::G: {
            const auto* v = std::get_if<double>(&item);
            if (!v) mismatch(e);
            w.field([&](std::string& out) {
                if (e.code == Code::F)
                    put_fixed(out, *v, e.width, e.digits);
                else if (e.code == Code::E)
                    put_exponent(out, *v, e.width, e.digits);
                else
                    put_general(out, *v, e.width, e.digits);
            });
            return;
        }
        default:
            mismatch(e);
    }
}

}  // namespace

// Literals and moves are applied even when no items remain, so text after the last value edit is
// still written; the walk stops at the first value edit that finds no item. With (I3,' kg') and
// the item 5 the line is '  5 kg'; with no items, lines holds one empty line.
void write_record_set(const Layout& layout, std::span<const Item> items,
                      std::vector<std::string>& lines) {
    LineWriter w(lines);
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = layout.edits.size();
    for (;;) {
        if (i == n) {
            if (next == items.size()) break;
            // Without this check, a layout of only text and moves would restart for ever without
            // consuming an item.
            if (!layout.has_value) throw LayoutError("items given to a layout without value edits");
            // The items outlast the layout: a new line, and the layout again
            // from its last top-level group.
            w.new_line();
            i = layout.reversion;
            continue;
        }
        const Edit& e = layout.edits[i];
        switch (e.code) {
            case Code::Literal: w.place(e.text); break;
            case Code::X: w.move_right(e.width); break;
            case Code::T: w.move_to(e.width); break;
            case Code::Slash: w.new_line(); break;
            default:
                if (next == items.size()) return;  // no item left: the write ends here
                write_value(w, e, items[next++]);
        }
        ++i;
    }
}

// ---------------------------------------------------------------- numbers read

namespace {

// Always throws; the message quotes the raw field text, blanks included.
[[noreturn]] void bad(FailureKind kind, std::string_view what, std::string_view text) {
    throw InputError{kind, std::string(what) + " \"" + std::string(text) + "\""};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses [sign] digits as an int; false when it is not one or does not fit.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    bool neg = false;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        // The bound 2147483648 lets the magnitude of INT_MIN through before the sign is applied.
        // The range check below then rejects +2147483648, and stopping early keeps v from
        // overflowing on long digit strings.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// Parses a real: [sign] mantissa [exponent], where the mantissa has digits
// with or without a point and the exponent is a letter E or D (either case)
// with an optional sign, or a sign alone, followed by digits. Without a point
// the mantissa takes `implied` decimals. Returns false when malformed.
enum class RealParse { Ok, Malformed, OutOfRange };

// The mantissa is kept as a digit string plus a power of ten in scale, then rebuilt as digits,
// 'e', exponent for from_chars. Under F8.2, '1234' gives digits 1234 and scale -2, so 12.34.
// '1.5E3' gives digits 15, scale -1 and exponent 3, so 15e2 = 1500. With no implied decimals,
// '1+5' takes the sign-alone exponent and reads as 1e5.
RealParse parse_real(std::string_view s, int implied, double& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    std::string digits;  // mantissa digits without the point
    long long scale = 0;  // power of ten to apply to the digit string
    bool point = false;
    bool any = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (is_digit(c)) {
            any = true;
            // Zeros before the first non-zero digit are not stored, but after the point each one
            // still lowers scale: '0.05' keeps digit 5 with scale -2.
            if (!(digits.empty() && c == '0')) {
                // Past 800 stored digits, integer digits only raise scale and fractional digits
                // are dropped, a change far below what a double can show.
                if (digits.size() < 800) {
                    digits.push_back(c);
                    if (point) --scale;
                } else if (!point) {
                    ++scale;  // digits beyond what from_chars needs only scale
                }
            } else if (point) {
                --scale;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A sign, a point or an exponent without mantissa digits is no number.
    if (!any) return RealParse::Malformed;
    long long exp = 0;
    if (i < s.size()) {
        char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return RealParse::Malformed;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        if (i == s.size()) return RealParse::Malformed;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return RealParse::Malformed;
            // Exponent digits stop accumulating once the value reaches 100000, so a long exponent
            // cannot overflow; the magnitude bounds below still classify it.
            if (exp < 100000) exp = exp * 10 + (s[i] - '0');
        }
        if (eneg) exp = -exp;
    }
    // Implied decimals apply only when the mantissa has no point, so '12.5' under F8.2 stays 12.5.
    if (!point) scale -= implied;
    // Only zeros were given, so the result is a zero with the input's sign, whatever the exponent.
    if (digits.empty()) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    long long e10 = scale + exp;
    // The value is digits x 10^e10; beyond these bounds it is surely out of range.
    long long magnitude = e10 + static_cast<long long>(digits.size());
    // A double tops out near 1.8e308 and cannot hold values far below 4.9e-324, so beyond ±400 the
    // outcome is known without from_chars.
    if (magnitude > 400) return RealParse::OutOfRange;
    if (magnitude < -400) {
        out = neg ? -0.0 : 0.0;
        return RealParse::Ok;
    }
    std::string text = digits;
    text.push_back('e');
    text += std::to_string(e10);
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // A range error with a positive magnitude is an overflow and fails. Otherwise the value is
    // taken as zero, and the sign is still applied below.
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return RealParse::OutOfRange;
        v = 0.0;  // below the smallest subnormal
    } else if (r.ec != std::errc()) {
        return RealParse::Malformed;
    }
    out = neg ? -v : v;
    return RealParse::Ok;
}

// Removes every space, inside the field too, so '1 2' reads as 12 and an all-blank field becomes
// empty; tabs stay.
std::string without_blanks(std::string_view field) {
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != ' ') s.push_back(c);
    return s;
}

}  // namespace

// A field of blanks reads as 0; otherwise a failed parse throws an InputError of kind
// MalformedField.
int int_field(std::string_view field) {
    std::string s = without_blanks(field);
    if (s.empty()) return 0;
    int v = 0;
    if (!parse_int(s, v)) bad(FailureKind::MalformedField, "in integer field", field);
    return v;
}

// Same blank rule as int_field, with d as the edit's implied decimals; out-of-range and malformed
// text get distinct messages.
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

// ---------------------------------------------------------------- layout reads

ReadResult read_record_set(const Layout& layout, std::span<const Target> targets,
                           LineSource& source) {
    // The first line is read before any edit, so an exhausted source gives End even for a layout
    // that reads nothing. Each later line, from a slash or a restart, also gives End when none is
    // left, and the targets already read stay assigned.
    std::string_view line;
    if (!source.next(line)) return ReadResult::End;
    std::size_t pos = 0;
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = layout.edits.size();
    // The lambda advances pos by w even past the line's end, so a short line yields blank fields
    // that read as 0 or blanks. With line 'ab' and pos 1, width 3 gives 'b' and two blanks.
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
            if (!layout.has_value) throw LayoutError("targets given to a layout without value edits");
            if (!source.next(line)) return ReadResult::End;
            pos = 0;
            i = layout.reversion;
            continue;
        }
        const Edit& e = layout.edits[i++];
        switch (e.code) {
            // A literal cannot be read and is not skipped.
            case Code::Literal: throw LayoutError("text in a layout used for reading");
            case Code::X: pos += static_cast<std::size_t>(e.width); continue;
            // T counts columns from 1, as in writing.
            case Code::T: pos = static_cast<std::size_t>(e.width - 1); continue;
            case Code::Slash:
                if (!source.next(line)) return ReadResult::End;
                pos = 0;
                continue;
            default: break;
        }
        // Once every target is filled the remaining edits are ignored, including any slash, so no
        // further line is consumed.
        if (next == targets.size()) break;
        const Target& t = targets[next++];
        if (e.code == Code::A) {
            const auto* tt = std::get_if<TextTarget>(&t);
            if (!tt) throw LayoutError("A edit read into a number");
            std::size_t w = e.width < 0 ? tt->size : static_cast<std::size_t>(e.width);
            std::string f = field(w);
            // A negative width means the variable's own size. Reading 'ABCDEFGH' under A8 into a
            // 4-character variable keeps 'EFGH'; under A2 it keeps 'AB' and blanks the last two.
            if (w >= tt->size) {
                // A longer field gives the variable its rightmost characters.
                f.copy(tt->data, tt->size, w - tt->size);
            } else {
                f.copy(tt->data, w);
                std::fill(tt->data + w, tt->data + tt->size, ' ');
            }
        } else if (e.code == Code::I) {
            // A failure inside int_field or real_field propagates with the earlier targets already
            // set.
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

// ---------------------------------------------------------------- free form

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A slash ends a token and is seen at the start of the next scan, where it ends the answer.
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

// Free-form integers allow no inner blanks, and reals take no implied decimals; a text target
// cannot be filled this way.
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

// Fills targets in order from tokens. With '1,,3' and three targets: 1 goes to the first, the
// second comma follows a separator so the second target keeps its value, and 3 goes to the third.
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
        // The targets left keep their values, and the rest of the line is ignored.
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
        // The count must be plain digits and at least 1, so '*5', '+2*5' and '0*5' fail. '3*0.5'
        // puts 0.5 into the next three targets, and a count beyond the remaining targets stops at
        // the last one.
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
