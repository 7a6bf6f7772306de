// Words of a table compared as a reader compares them: ASCII letters without
// regard to case, and how far apart two names are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/text.hpp"

namespace halmor::batch {

inline constexpr std::string_view kBlanks = " \t";
inline std::string_view trim(std::string_view s) { return io::trimmed(s, kBlanks); }

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The rest of s after a prefix matched without regard to case, trimmed;
// nothing when s does not start with it.
inline std::optional<std::string_view> after_prefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size() || !same_ignoring_case(s.substr(0, prefix.size()), prefix)) return std::nullopt;
    return trim(s.substr(prefix.size()));
}

// Edit distance between two names, letters compared without regard to case.
inline std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = prev[j - 1] + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, change});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

}  // namespace halmor::batch
