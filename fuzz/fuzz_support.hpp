// What the fuzz targets share: the fuzz input as lines, a property check that
// ends the process (libFuzzer keeps the input that did it), layouts parsed at
// run time, and reference conversions of number text and of quoted text in
// diagnostics, written apart from the product's own.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "io/layout.hpp"
#include "io/record.hpp"

namespace halmor::fuzz {

// Ends the process with a message naming the broken property.
[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "property broken: %.*s", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, " [%.*s]", static_cast<int>(detail.size()), detail.data());
    std::fputc('\n', stderr);
    std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view detail = {}) {
    if (!ok) broken(what, detail);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text as lines split at LF, the way std::getline hands them out: a final
// LF ends the last line, no empty line follows it. Nothing else is removed.
class TextLines final : public io::LineSource {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) override {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++taken_;
        return true;
    }
    std::size_t taken() const { return taken_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t taken_ = 0;
};

// A layout parsed at run time; the text must outlive it.
inline io::Layout layout_of(std::string_view text) {
    io::Layout l;
    if (const char* why = io::parse_layout(text, l)) broken("fuzz layout does not parse", why);
    return l;
}

// Bitwise equality of two doubles (tells -0.0 from 0.0; a NaN equals itself).
inline bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

enum class RefNumber { Ok, Malformed, OutOfRange };

// [sign] digits, as an int: from_chars on the digits, a plus sign allowed.
inline RefNumber reference_int(std::string_view s, int& out) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty() || s[0] == '-' || s[0] == '+') return RefNumber::Malformed;
    }
    if (s.empty()) return RefNumber::Malformed;
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size()) return RefNumber::Malformed;
    if (r.ec != std::errc()) return RefNumber::Malformed;  // too big for an int: not an integer
    out = v;
    return RefNumber::Ok;
}

// A decimal written as a sign, a digit string M and a power of ten e (the value
// M x 10^e), converted by std::from_chars. An underflow gives a signed zero.
inline RefNumber decimal_value(bool neg, std::string_view digits, long long e, double& out) {
    std::string text = "0";
    text.append(digits);
    text.push_back('e');
    text += std::to_string(e);
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ptr != text.data() + text.size()) broken("reference decimal not consumed", text);
    if (r.ec == std::errc::result_out_of_range) {
        // The leading non-zero digit's power of ten tells an overflow from an underflow.
        std::size_t first = digits.find_first_not_of('0');
        if (first == std::string_view::npos) broken("zero reported out of range", text);
        long long lead = e + static_cast<long long>(digits.size() - first);
        if (lead > 0) return RefNumber::OutOfRange;
        v = 0.0;
    } else if (r.ec != std::errc()) {
        broken("reference decimal rejected", text);
    }
    if (std::isinf(v)) return RefNumber::OutOfRange;
    out = neg ? -v : v;
    return RefNumber::Ok;
}

// [sign] mantissa [exponent]: a mantissa of digits with at most one point and
// at least one digit; an exponent of E, e, D or d with an optional sign, or a
// sign alone, then at least one digit. Without a point the mantissa takes
// `implied` decimals. The value comes from std::from_chars on a decimal string
// built here; exponents of a size no line can balance are clamped.
inline RefNumber reference_real(std::string_view s, int implied, double& out) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::string int_digits;
    std::string frac_digits;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') (point ? frac_digits : int_digits).push_back(c);
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (int_digits.empty() && frac_digits.empty()) return RefNumber::Malformed;
    long long exp = 0;
    if (i < s.size()) {
        char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return RefNumber::Malformed;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i == s.size()) return RefNumber::Malformed;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return RefNumber::Malformed;
            if (exp < 1000000000LL) exp = exp * 10 + (s[i] - '0');
        }
        if (eneg) exp = -exp;
    }
    // digits = int_digits frac_digits, value = 0.digits x 10^(exp + len(int) [- implied]).
    long long e = exp + static_cast<long long>(int_digits.size());
    if (!point) e -= implied;
    std::string digits = int_digits + frac_digits;
    return decimal_value(neg, digits, e - static_cast<long long>(digits.size()), out);
}

// ---------------------------------------------------------------------------
// Text from outside in a diagnostic.

// The bytes from text[i] on that are shown as themselves: 1 for a printable
// ASCII character, 2 to 4 for a well-formed UTF-8 sequence of a character
// from U+00A0 on; 0 for a byte shown as \xNN (C0 and C1 controls, DEL,
// stray, cut or overlong bytes, surrogates).
inline std::size_t shown_as_itself(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c <= 0x7E) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0Fu;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07u;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Shortest form only: n bytes hold more than n - 1 could.
    const std::uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || cp < 0xA0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The pieces text is shown as, in order.
inline std::vector<std::string> shown_pieces(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = shown_as_itself(text, i)) {
            pieces.emplace_back(text.substr(i, n));
            i += n;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto c = static_cast<unsigned char>(text[i++]);
            pieces.push_back(std::string("\\x") + kHex[c >> 4] + kHex[c & 15]);
        }
    }
    return pieces;
}

// Whether `shown` is text quoted for a diagnostic with at most `limit`
// characters inside the quotes: the whole text in its pieces, or, when that
// is longer, the most of its first pieces that leave room for "...", and the
// dots (a piece is never split).
inline bool quoted_as(std::string_view shown, std::string_view text, std::size_t limit) {
    if (shown.size() < 2 || shown.front() != '"' || shown.back() != '"') return false;
    const std::string_view body = shown.substr(1, shown.size() - 2);
    const std::vector<std::string> pieces = shown_pieces(text);
    std::string all;
    for (const std::string& p : pieces) all += p;
    if (all.size() <= limit) return body == all;
    if (body.size() < 3 || body.substr(body.size() - 3) != "...") return false;
    const std::string_view kept = body.substr(0, body.size() - 3);
    // The longest run of whole pieces that leaves room for the dots.
    std::string most;
    std::vector<std::size_t> ends{0};
    for (const std::string& p : pieces) {
        if (most.size() + p.size() + 3 > limit) break;
        most += p;
        ends.push_back(most.size());
    }
    bool at_end_of_piece = false;
    for (std::size_t e : ends) at_end_of_piece = at_end_of_piece || e == kept.size();
    return at_end_of_piece && kept == most;
}

// A diagnostic fit for one terminal line: at most 300 bytes, well-formed
// UTF-8 with no C0 or C1 control character and no DEL. Empty when it is, else
// what is wrong.
inline std::string diagnostic_trouble(std::string_view line) {
    if (line.size() > 300) return "longer than 300 characters";
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = shown_as_itself(line, i);
        if (n == 0) return "a control or invalid byte at offset " + std::to_string(i);
        i += n;
    }
    return {};
}

}  // namespace halmor::fuzz
