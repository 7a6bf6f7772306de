// Fixed-size tables indexed from 1, and fixed-length blank-padded text fields.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>

#include "io/text.hpp"

namespace halmor {

// A table of N values indexed 1..N, as the records number their slots.
// Access is bounds-checked in debug builds.
template <class T, std::size_t N>
class Slots {
public:
    constexpr T& operator[](int i) {
        assert(i >= 1 && static_cast<std::size_t>(i) <= N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator[](int i) const {
        assert(i >= 1 && static_cast<std::size_t>(i) <= N);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    // Elements first..last (inclusive, 1-based) as a span.
    std::span<T> range(int first, int last) {
        assert(first >= 1 && last <= static_cast<int>(N) && first <= last + 1);
        return std::span<T>(v_.data() + (first - 1), static_cast<std::size_t>(last - first + 1));
    }
    std::span<const T> range(int first, int last) const {
        assert(first >= 1 && last <= static_cast<int>(N) && first <= last + 1);
        return std::span<const T>(v_.data() + (first - 1), static_cast<std::size_t>(last - first + 1));
    }
    void fill(const T& x) { v_.fill(x); }
    static constexpr int size() { return static_cast<int>(N); }

private:
    std::array<T, N> v_{};
};

// A text field of exactly N characters: a shorter value is padded with
// blanks on the right, a longer one is cut; equality compares the whole field.
template <std::size_t N>
class Text {
public:
    constexpr Text() { c_.fill(' '); }
    // NOLINTNEXTLINE(google-explicit-constructor): assignment from text is the point
    constexpr Text(std::string_view s) { assign(s); }
    constexpr Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    template <std::size_t M>
    constexpr Text& operator=(const Text<M>& other) {
        assign(other.view());
        return *this;
    }
    constexpr void assign(std::string_view s) {
        std::size_t n = std::min(s.size(), N);
        for (std::size_t i = 0; i < n; ++i) c_[i] = s[i];
        for (std::size_t i = n; i < N; ++i) c_[i] = ' ';
    }
    constexpr std::string_view view() const { return std::string_view(c_.data(), N); }
    // The text without its trailing blanks.
    constexpr std::string_view trimmed() const { return io::trimmed_right(view()); }
    constexpr bool is_blank() const {
        return std::all_of(c_.begin(), c_.end(), [](char ch) { return ch == ' '; });
    }
    std::span<char> chars() { return std::span<char>(c_.data(), N); }
    friend constexpr bool operator==(const Text& a, const Text& b) { return a.c_ == b.c_; }
    static constexpr std::size_t length = N;

private:
    std::array<char, N> c_{};
};

}  // namespace halmor
