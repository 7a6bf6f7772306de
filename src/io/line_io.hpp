// The statements the phases use to write and read records:
//
//   write(run.io, rec.outpu.iurep, "(6X,A8,3X,3(E11.5,4X))", spname[i], amt[i], xmol[i], xmlt[i]);
//   read(run.io, rec.input.iudbf, "(A20,F2.0,T40,F8.5)", spname[i], zchg[i], gfw[i]);
//   read_list(run.io, rec.input.iukey, rec.autre.nspec);
//
// The unit argument also records the place of the statement in the program,
// which a failure names in its diagnostic.
#pragma once

#include <source_location>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "io/units.hpp"
#include "model/slots.hpp"

namespace halmor {

// A unit number, and the place of the statement that names it.
struct At {
    At(int u, std::source_location w = std::source_location::current()) : unit(u), where(w) {}  // NOLINT
    int unit;
    std::source_location where;
};

namespace detail {

inline void add_item(std::vector<io::Item>& v, int x) { v.emplace_back(static_cast<long long>(x)); }
inline void add_item(std::vector<io::Item>& v, double x) { v.emplace_back(x); }
inline void add_item(std::vector<io::Item>& v, std::string_view s) { v.emplace_back(s); }
inline void add_item(std::vector<io::Item>& v, const char* s) { v.emplace_back(std::string_view(s)); }
template <std::size_t N>
void add_item(std::vector<io::Item>& v, const Text<N>& t) {
    v.emplace_back(t.view());
}
template <class T>
void add_item(std::vector<io::Item>& v, std::span<T> s) {
    for (const auto& x : s) add_item(v, x);
}
template <class T>
void add_item(std::vector<io::Item>& v, const std::vector<T>& s) {
    for (const auto& x : s) add_item(v, x);
}

inline void add_target(std::vector<io::Target>& v, int& x) { v.emplace_back(&x); }
inline void add_target(std::vector<io::Target>& v, double& x) { v.emplace_back(&x); }
template <std::size_t N>
void add_target(std::vector<io::Target>& v, Text<N>& t) {
    v.emplace_back(io::TextTarget{t.chars().data(), N});
}
template <class T>
void add_target(std::vector<io::Target>& v, std::span<T> s) {
    for (auto& x : s) add_target(v, x);
}

}  // namespace detail

template <class... Args>
void write(io::Io& io, At at, std::string_view layout, const Args&... args) {
    std::vector<io::Item> items;
    items.reserve(sizeof...(Args));
    (detail::add_item(items, args), ...);
    io.write(at.unit, layout, items, at.where);
}

template <class... Args>
void read(io::Io& io, At at, std::string_view layout, Args&&... args) {
    std::vector<io::Target> targets;
    (detail::add_target(targets, args), ...);
    io.read(at.unit, layout, targets, false, at.where);
}

// A read with an end-of-file branch: false when the input has ended.
template <class... Args>
bool read_or_end(io::Io& io, At at, std::string_view layout, Args&&... args) {
    std::vector<io::Target> targets;
    (detail::add_target(targets, args), ...);
    return io.read(at.unit, layout, targets, true, at.where);
}

template <class... Args>
void read_list(io::Io& io, At at, Args&&... args) {
    std::vector<io::Target> targets;
    (detail::add_target(targets, args), ...);
    io.read_list(at.unit, targets, at.where);
}

}  // namespace halmor
