// Layouts: the parenthesised field notation every record is written and read
// through, e.g. "(6X,A8,3X,3(E11.5,4X))". A layout is parsed when the program
// is compiled: the statement helpers take it through a consteval constructor,
// so a malformed layout, or an item that no edit of its place can take, fails
// the build (as {fmt} checks its format strings).
//
// The walker hands out one data edit per item and carries out the control
// edits (literal text, X, T, /) through the statement's context on the way;
// reading and writing share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace halmor::io {

enum class Code : std::uint8_t {
    Literal,  // quoted text
    X,        // nX: move n columns right
    T,        // Tn: move to column n
    Slash,    // end the record, start the next
    Open,     // k( : a group and its repeat count
    Close,    // )
    A,        // text; width 0 means "as long as the value"
    I,        // integer
    F,        // fixed form
    E,        // exponent form
    G,        // general form
};

constexpr bool is_data(Code c) { return c >= Code::A; }

// One item of a parsed layout. A data edit or slash carries its repeat count;
// a group's Open carries the repeat count and its Close the index of its Open.
struct Token {
    Code code = Code::Literal;
    std::uint8_t digits = 0;   // d of Fw.d, Ew.d, Gw.d
    std::uint16_t repeat = 1;  // kC, k(...), k/
    std::uint16_t width = 0;   // w of Aw, Iw...; n of nX and Tn
    std::uint16_t at = 0;      // literal: offset of its text in the layout, quotes excluded
    std::uint16_t length = 0;  // literal: length of that text (a doubled quote counts twice)
    std::uint16_t open = 0;    // Close: index of its Open
};

// What a data edit gives the item it is handed to.
struct DataEdit {
    Code code = Code::A;
    int width = 0;  // 0 for a plain A
    int digits = 0;
};

struct Layout {
    static constexpr std::size_t kCapacity = 48;
    static constexpr int kMaxDepth = 4;

    std::string_view text;
    std::array<Token, kCapacity> tokens{};
    std::uint16_t count = 0;
    std::uint16_t reversion = 0;    // where a restart begins: the Open of the last top-level group, or 0
    bool restart_has_data = false;  // a data edit at or after the restart point
    bool has_literal = false;

    constexpr Layout() = default;
    // A layout written in the program: parsed when compiled.
    consteval explicit Layout(const char* s);

    // The characters of a literal, a doubled quote standing for one.
    constexpr std::string_view raw_text(const Token& t) const { return text.substr(t.at, t.length); }
};

// Parses text into out; returns nullptr, or what is wrong with the layout.
constexpr const char* parse_layout(std::string_view text, Layout& out);

// Called in a constant evaluation, this function (not constexpr) stops the
// build; its argument shows in the compiler's message.
void layout_is_malformed(const char* why);

namespace detail {

class Parser {
public:
    constexpr Parser(std::string_view s, Layout& out) : s_(s), out_(out) {}

    constexpr const char* parse() {
        out_ = Layout{};
        out_.text = s_;
        if (s_.size() > 0xFFFF) return "layout too long";
        skip_blanks();
        if (!take('(')) return error("'(' expected");
        if (const char* e = list(0)) return e;
        if (!take(')')) return error("')' expected");
        skip_blanks();
        if (pos_ != s_.size()) return error("text after the closing parenthesis");
        for (std::size_t i = 0; i < out_.count; ++i) {
            if (out_.tokens[i].code == Code::Literal) out_.has_literal = true;
            if (is_data(out_.tokens[i].code) && i >= out_.reversion) out_.restart_has_data = true;
        }
        return nullptr;
    }

private:
    constexpr const char* error(const char* why) const { return why; }
    constexpr bool at_end() const { return pos_ >= s_.size(); }
    constexpr char peek() const { return at_end() ? '\0' : s_[pos_]; }
    constexpr void skip_blanks() {
        while (!at_end() && s_[pos_] == ' ') ++pos_;
    }
    constexpr bool take(char c) {
        skip_blanks();
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    static constexpr bool digit(char c) { return c >= '0' && c <= '9'; }
    static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
    constexpr bool number(int& n) {
        if (!digit(peek())) return false;
        n = 0;
        while (digit(peek())) {
            n = n * 10 + (s_[pos_++] - '0');
            if (n > 9999) return false;
        }
        return true;
    }
    constexpr const char* push(const Token& t) {
        if (out_.count == Layout::kCapacity) return "layout has too many items";
        out_.tokens[out_.count++] = t;
        return nullptr;
    }

    // Items up to the closing parenthesis of the current list, separated by
    // commas; a slash needs no comma on either side.
    constexpr const char* list(int depth) {
        for (;;) {
            skip_blanks();
            if (peek() == ')') return nullptr;
            bool slash = false;
            if (const char* e = item(depth, slash)) return e;
            skip_blanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ')') return nullptr;
            if (peek() == '/' || slash) continue;
            return error("',' expected");
        }
    }

    constexpr const char* item(int depth, bool& slash) {
        skip_blanks();
        int repeat = 1;
        const bool has_repeat = digit(peek());
        if (has_repeat && (!number(repeat) || repeat < 1)) return error("bad repeat count");
        skip_blanks();
        const char c = upper(peek());
        Token t;
        t.repeat = static_cast<std::uint16_t>(repeat);
        if (c == '\'') {
            if (has_repeat) return error("repeat count before text");
            return literal(t);
        }
        if (c == '(') return group(t, depth);
        ++pos_;
        return edit(c, t, has_repeat, slash);
    }

    // 'text', with '' for a quote in it; the opening quote is next.
    constexpr const char* literal(Token t) {
        ++pos_;
        t.code = Code::Literal;
        t.at = static_cast<std::uint16_t>(pos_);
        for (;;) {
            if (at_end()) return error("unterminated text");
            if (s_[pos_] == '\'') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                    pos_ += 2;
                    continue;
                }
                break;
            }
            ++pos_;
        }
        t.length = static_cast<std::uint16_t>(pos_ - t.at);
        ++pos_;
        return push(t);
    }

    // A group: its opening, its list and its closing; the parenthesis is next.
    constexpr const char* group(Token t, int depth) {
        if (depth + 1 >= Layout::kMaxDepth) return error("groups nested too deep");
        ++pos_;
        const auto open = out_.count;
        t.code = Code::Open;
        if (const char* e = push(t)) return e;
        if (const char* e = list(depth + 1)) return e;
        if (!take(')')) return error("')' expected");
        Token close;
        close.code = Code::Close;
        close.open = open;
        if (depth == 0) out_.reversion = open;
        return push(close);
    }

    // An edit of letter c (taken), with its width and digits.
    constexpr const char* edit(char c, Token t, bool has_repeat, bool& slash) {
        int w = 0;
        int d = 0;
        switch (c) {
            case 'X':
                t.code = Code::X;
                t.width = t.repeat;
                t.repeat = 1;
                return push(t);
            case '/':
                t.code = Code::Slash;
                slash = true;
                return push(t);
            case 'T':
                if (has_repeat) return error("repeat count before T");
                if (!number(w) || w < 1) return error("column expected after T");
                t.code = Code::T;
                t.width = static_cast<std::uint16_t>(w);
                return push(t);
            case 'A':
                t.code = Code::A;
                if (digit(peek()) && (!number(w) || w < 1)) return error("bad width");
                t.width = static_cast<std::uint16_t>(w);
                return push(t);
            case 'I':
                t.code = Code::I;
                if (!number(w) || w < 1) return error("width expected");
                t.width = static_cast<std::uint16_t>(w);
                return push(t);
            case 'F':
            case 'E':
            case 'G':
                t.code = c == 'F' ? Code::F : c == 'E' ? Code::E : Code::G;
                if (!number(w) || w < 1) return error("width expected");
                if (peek() != '.') return error("'.' expected");
                ++pos_;
                if (!number(d) || d > 99) return error("digits expected");
                if (t.code != Code::F && d < 1) return error("no digits in an E or G edit");
                t.width = static_cast<std::uint16_t>(w);
                t.digits = static_cast<std::uint8_t>(d);
                return push(t);
            default: --pos_; return error("unknown edit");
        }
    }

    std::string_view s_;
    Layout& out_;
    std::size_t pos_ = 0;
};

}  // namespace detail

constexpr const char* parse_layout(std::string_view text, Layout& out) { return detail::Parser(text, out).parse(); }

consteval Layout::Layout(const char* s) {
    std::string_view v(s);
    if (const char* why = parse_layout(v, *this)) layout_is_malformed(why);
}

// The walker over a parsed layout, in the manner of a format controller: the
// context receives the control edits (literal, skip, tab, slash) as they come
// and each call of next() hands out the data edit for one item.
//
// The context has: literal(std::string_view raw), skip(int n), tab(int column),
// slash(), and fault(const char* why) for a program fault.
class Walker {
public:
    constexpr explicit Walker(const Layout& l) : l_(l) {}

    // The data edit for the next item. At the end of the layout the record
    // ends and the layout starts again from its restart point.
    template <class Ctx>
    constexpr DataEdit next(Ctx& ctx) {
        DataEdit e;
        walk(ctx, true, e);
        return e;
    }

    // After the last item: the control edits up to the next data edit or the
    // end of the layout (text before an unfilled data edit is still written).
    template <class Ctx>
    constexpr void finish(Ctx& ctx) {
        DataEdit unused;
        walk(ctx, false, unused);
    }

private:
    struct Frame {
        std::uint16_t open = 0;
        std::uint16_t left = 0;
    };

    template <class Ctx>
    constexpr void walk(Ctx& ctx, bool for_item, DataEdit& out) {
        for (;;) {
            if (edit_left_ > 0) {
                if (!for_item) return;
                --edit_left_;
                out = current_;
                return;
            }
            if (pc_ == l_.count) {
                if (!for_item) return;
                if (!l_.restart_has_data) {
                    ctx.fault("items outlast a layout whose restart holds no data edit");
                    return;
                }
                ctx.slash();
                pc_ = l_.reversion;
                depth_ = 0;
                continue;
            }
            const Token& t = l_.tokens[pc_];
            switch (t.code) {
                case Code::Literal: ctx.literal(l_.raw_text(t)); break;
                case Code::X: ctx.skip(t.width); break;
                case Code::T: ctx.tab(t.width); break;
                case Code::Slash:
                    for (int r = 0; r < t.repeat; ++r) ctx.slash();
                    break;
                case Code::Open: stack_[static_cast<std::size_t>(depth_++)] = {pc_, t.repeat}; break;
                case Code::Close: {
                    Frame& f = stack_[static_cast<std::size_t>(depth_ - 1)];
                    if (--f.left > 0) {
                        pc_ = static_cast<std::uint16_t>(f.open + 1);
                        continue;
                    }
                    --depth_;
                    break;
                }
                default:
                    if (!for_item) return;
                    current_ = {t.code, t.width, t.digits};
                    edit_left_ = t.repeat - 1;
                    ++pc_;
                    out = current_;
                    return;
            }
            ++pc_;
        }
    }

    const Layout& l_;
    std::uint16_t pc_ = 0;
    int depth_ = 0;
    int edit_left_ = 0;
    DataEdit current_;
    std::array<Frame, Layout::kMaxDepth> stack_{};
};

// ---------------------------------------------------------------------------
// Compile-time checks of the items against the edits of their places.

// What an item of a statement is: one integer, real or text, or a list whose
// length is known only at run time (the fit is not known from there on).
enum class Kind : std::uint8_t { Int, Real, Text, List };

constexpr bool takes(Code c, Kind k) {
    switch (k) {
        case Kind::Int: return c == Code::I;
        case Kind::Real: return c == Code::F || c == Code::E || c == Code::G;
        case Kind::Text: return c == Code::A;
        case Kind::List: return true;
    }
    return false;
}

// A context that only notes a fault.
struct CheckContext {
    const char* why = nullptr;
    constexpr void literal(std::string_view) {}
    constexpr void skip(int) {}
    constexpr void tab(int) {}
    constexpr void slash() {}
    constexpr void fault(const char* w) { why = w; }
};

// nullptr, or why the items do not fit the layout.
constexpr const char* check_items(const Layout& l, std::initializer_list<Kind> kinds, bool reading) {
    if (reading && l.has_literal) return "text in a layout used for reading";
    Walker w(l);
    CheckContext ctx;
    for (Kind k : kinds) {
        if (k == Kind::List) return nullptr;
        const DataEdit e = w.next(ctx);
        if (ctx.why) return ctx.why;
        if (!takes(e.code, k)) return "an item of a kind its edit cannot take";
    }
    return nullptr;
}

// Called in a constant evaluation, this function (not constexpr) stops the
// build; its argument shows in the compiler's message.
void items_do_not_fit(const char* why);

// A layout checked against the kinds of a statement's items when the program
// is compiled: a literal converts to it.
template <bool Reading, Kind... Kinds>
class CheckedLayout {
public:
    template <std::size_t N>
    // NOLINTNEXTLINE(google-explicit-constructor): a literal converts
    consteval CheckedLayout(const char (&s)[N]) : layout_(s) {
        if (const char* why = check_items(layout_, {Kinds...}, Reading)) items_do_not_fit(why);
    }
    constexpr const Layout& get() const { return layout_; }

private:
    Layout layout_;
};

// ---------------------------------------------------------------------------
// Where a field stands in a line read through a layout.

// Columns first..last, counted from 1; both 0 when the place is not one
// column range of one line (a plain A, a field after a slash).
struct Columns {
    int first = 0;
    int last = 0;
};

// A context that follows the column of a one-line read.
struct ColumnContext {
    int pos = 0;  // the next column, from 0
    bool other_line = false;
    const char* why = nullptr;
    constexpr void literal(std::string_view) {}
    constexpr void skip(int n) { pos += n; }
    constexpr void tab(int column) { pos = column - 1; }
    constexpr void slash() { other_line = true; }
    constexpr void fault(const char* w) { why = w; }
};

// The columns the item-th data edit (from 0) of a layout takes from the line
// it reads: a data file's layout names its fields' columns so.
constexpr Columns field_columns(const Layout& l, int item) {
    Walker w(l);
    ColumnContext ctx;
    for (int k = 0;; ++k) {
        const DataEdit e = w.next(ctx);
        if (ctx.why || ctx.other_line) return {};
        if (k == item) return e.width > 0 ? Columns{ctx.pos + 1, ctx.pos + e.width} : Columns{};
        ctx.pos += e.width;
    }
}

template <Kind... Kinds>
using WriteLayout = CheckedLayout<false, Kinds...>;
template <Kind... Kinds>
using ReadLayout = CheckedLayout<true, Kinds...>;

}  // namespace halmor::io
