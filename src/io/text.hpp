// Small text helpers every floor shares: blanks trimmed, a number's shortest
// digits (std::to_chars), and UTF-8 sequences read and written.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace halmor::io {

// s without the given characters at its end, or at both ends. Fixed-length
// fields are padded with blanks (the default); table cells may also hold tabs.
constexpr std::string_view trimmed_right(std::string_view s, std::string_view blanks = " ") {
    const std::size_t end = s.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}
constexpr std::string_view trimmed(std::string_view s, std::string_view blanks = " ") {
    const std::size_t begin = s.find_first_not_of(blanks);
    return begin == std::string_view::npos ? std::string_view() : trimmed_right(s.substr(begin), blanks);
}

// An ASCII digit, whatever the locale.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shortest text that reads back as the same number ("inf", "nan" for those).
inline std::string shortest(double v) {
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}
inline std::string shortest(int v) {
    std::array<char, 16> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

// v rounded to `digits` significant decimal digits (1 to 17): the digits of
// std::to_chars in scientific form, read back by std::from_chars. A figure
// worked out from a typed value then shows as typed where the decimal
// arithmetic is exact (11.999999999999998 at 12 digits is 12). Infinities,
// NaN and zeros are left as they are.
inline double rounded_to_digits(double v, int digits) {
    std::array<char, 40> buf{};
    const auto w = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, digits - 1);
    double r = v;
    const auto back = std::from_chars(buf.data(), w.ptr, r);
    return back.ec == std::errc() ? r : v;
}

// The length of the valid UTF-8 sequence at the start of s, with its code
// point; 0 when s does not start with one (overlong forms, surrogates and
// code points above U+10FFFF are not valid).
constexpr std::size_t utf8_sequence(std::string_view s, std::uint32_t& cp) {
    if (s.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    const std::uint32_t b0 = byte(0);
    std::size_t n = 0;
    std::uint32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Appends one code point (at most U+10FFFF) as UTF-8.
inline void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace halmor::io
