/*
 * Parses a layout text into a flat list of edits in which every repeat is unrolled and every group
 * is copied out, so that no group markers remain. parse() drives a recursive descent: parse_list
 * walks comma-separated items, parse_item reads one item, and a group recurses into parse_list on
 * a separate vector. Any error throws LayoutError with the layout text and a position counted from
 * 1. Afterwards it records whether any value edit exists, and whether one lies at or after the
 * reversion index.
 */
#include "io/layout.hpp"

#include <cctype>

namespace halmor::io {
namespace {

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    Layout parse() {
        skip_blanks();
        expect('(');
        Layout out;
        parse_list(out.edits, /*top=*/true, &out.reversion);
        expect(')');
        skip_blanks();
        if (pos_ != s_.size()) fail("text after the closing parenthesis");
        // Value edits at or after the reversion index are what a restart can hand out.
        for (std::size_t i = 0; i < out.edits.size(); ++i) {
            if (!out.edits[i].is_value()) continue;
            out.has_value = true;
            if (i >= out.reversion) out.restart_has_value = true;
        }
        return out;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw LayoutError("layout " + std::string(s_) + ": " + what + " at position " +
                          std::to_string(pos_ + 1));
    }
    bool at_end() const { return pos_ >= s_.size(); }
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    void skip_blanks() {
        while (!at_end() && s_[pos_] == ' ') ++pos_;
    }
    void expect(char c) {
        skip_blanks();
        if (peek() != c) fail("unexpected character");
        ++pos_;
    }
    // The cap keeps the running value far from int overflow; a seventh digit such as in "100001"
    // fails on that digit.
    int number() {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("number expected");
        int n = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            n = n * 10 + (s_[pos_] - '0');
            if (n > 100000) fail("number too large");
            ++pos_;
        }
        return n;
    }

    // Parses items up to the closing parenthesis of the current list. Items
    // are separated by commas; a slash needs no comma on either side.
    void parse_list(std::vector<Edit>& out, bool top, std::size_t* reversion) {
        for (;;) {
            skip_blanks();
            if (peek() == ')') return;
            bool was_slash = parse_item(out, top, reversion);
            skip_blanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ')') return;
            // A slash may follow an item, or be followed by one, without a comma, as in "(I3/I4)"
            // or "(A8//F5.2)".
            if (peek() == '/' || was_slash) continue;
            fail("comma expected");
        }
    }

    // Returns whether the item was a slash.
    bool parse_item(std::vector<Edit>& out, bool top, std::size_t* reversion) {
        skip_blanks();
        int repeat = 1;
        bool has_repeat = false;
        if (std::isdigit(static_cast<unsigned char>(peek()))) {
            repeat = number();
            has_repeat = true;
            skip_blanks();
        }
        // Upper-casing makes "f8.2" parse like "F8.2".
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
        if (c == '\'') {
            if (has_repeat) fail("repeat count before text");
            Edit e;
            e.code = Code::Literal;
            e.text = quoted();
            out.push_back(std::move(e));
            return false;
        }
        if (c == '(') {
            ++pos_;
            std::vector<Edit> group;
            parse_list(group, false, nullptr);
            expect(')');
            // Each top-level group moves reversion, so the last one wins. In "(A8,2(I3,F5.1))" A8
            // is edit 0, and reversion becomes 1 where the group's first copy starts.
            if (top && reversion) *reversion = out.size();
            for (int r = 0; r < repeat; ++r) out.insert(out.end(), group.begin(), group.end());
            return false;
        }
        // The letter is taken here; the default case steps back so the error points at it.
        ++pos_;
        Edit e;
        switch (c) {
            case 'X':
                // For X the count is a distance, not a repeat: "3X" is one edit of width 3.
                if (!has_repeat) repeat = 1;
                e.code = Code::X;
                e.width = repeat;
                out.push_back(e);
                return false;
            case '/':
                e.code = Code::Slash;
                for (int r = 0; r < repeat; ++r) out.push_back(e);
                return true;
            case 'T':
                if (has_repeat) fail("repeat count before T");
                e.code = Code::T;
                e.width = number();
                if (e.width < 1) fail("column 0");
                out.push_back(e);
                return false;
            case 'A':
                e.code = Code::A;
                // A bare A leaves width as the Edit default.
                if (std::isdigit(static_cast<unsigned char>(peek()))) {
                    e.width = number();
                    if (e.width < 1) fail("width 0");
                }
                break;
            case 'I':
                e.code = Code::I;
                e.width = number();
                if (e.width < 1) fail("width 0");
                break;
            case 'F':
            case 'E':
            case 'G':
                e.code = c == 'F' ? Code::F : c == 'E' ? Code::E : Code::G;
                e.width = number();
                if (e.width < 1) fail("width 0");
                if (peek() != '.') fail("'.' expected");
                ++pos_;
                e.digits = number();
                // F may have no digits, as in "F2.0"; E and G need at least one.
                if (e.code != Code::F && e.digits < 1) fail("digits 0");
                break;
            default:
                --pos_;
                fail("unknown code");
        }
        // "3F8.2" becomes three separate F edits.
        for (int r = 0; r < repeat; ++r) out.push_back(e);
        return false;
    }

    // Inside the quotes a doubled quote stands for one, so 'it''s' gives it's.
    std::string quoted() {
        ++pos_;  // opening quote
        std::string t;
        for (;;) {
            if (at_end()) fail("unterminated text");
            char ch = s_[pos_++];
            if (ch == '\'') {
                if (peek() == '\'') {
                    t.push_back('\'');
                    ++pos_;
                    continue;
                }
                return t;
            }
            t.push_back(ch);
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

Layout parse_layout(std::string_view text) { return Parser(text).parse(); }

}  // namespace halmor::io
