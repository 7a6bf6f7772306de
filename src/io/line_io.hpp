// The statements the phases write and read records with:
//
//   write(io, rec.outpu.iurep, "(6X,A8,3X,3(E11.5,4X))", spname[i], amt[i], xmol[i], xmlt[i]);
//   read(io, rec.input.iudbf, "(A20,F2.0,T40,F8.5)", spname[i], zchg[i], gfw[i]);
//   read_list(io, rec.input.iukey, rec.autre.nspec);
//
// The layout is parsed when the program is compiled and each item is checked
// against the edit of its place as far as the fit is known there (up to the
// first list whose length is known only at run time). The unit argument also
// records the place of the statement, which a diagnostic may name.
//
// Items are integers, reals, texts (anything with view(), or convertible to
// std::string_view), spans of them, and Items lists built at run time.
// Variables are int, double, texts (anything with chars()), spans of them,
// and Targets lists.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "io/failure.hpp"
#include "io/layout.hpp"
#include "io/record.hpp"
#include "io/units.hpp"

namespace halmor {

// A unit number, and the place of the statement that names it.
struct At {
    // NOLINTNEXTLINE(google-explicit-constructor): a unit number converts
    At(int u, io::Place w = io::Place::here()) : unit(u), where(w) {}
    int unit;
    io::Place where;
};

namespace io {

template <class T>
concept TextItem = std::convertible_to<const T&, std::string_view> || requires(const T& t) {
    { t.view() } -> std::convertible_to<std::string_view>;
};

template <class T>
concept TextVariable = requires(T& t) {
    { t.chars() } -> std::convertible_to<std::span<char>>;
};

// Items of a write whose number is known only at run time.
class Items {
public:
    static constexpr std::size_t kCapacity = 32;
    Items& add(int v) { return push(static_cast<long long>(v)); }
    Items& add(double v) { return push(v); }
    template <TextItem T>
    Items& add(const T& t) {
        if constexpr (std::convertible_to<const T&, std::string_view>)
            return push(std::string_view(t));
        else
            return push(std::string_view(t.view()));
    }
    std::span<const std::variant<long long, double, std::string_view>> view() const { return {v_.data(), n_}; }

private:
    Items& push(std::variant<long long, double, std::string_view> x) {
        if (n_ == kCapacity) throw Failure(FailureKind::Fault, "too many items in one write");
        v_[n_++] = x;
        return *this;
    }
    std::array<std::variant<long long, double, std::string_view>, kCapacity> v_{};
    std::size_t n_ = 0;
};

// Variables of a read whose number is known only at run time.
class Targets {
public:
    static constexpr std::size_t kCapacity = 32;
    Targets& add(int& v) { return push(&v); }
    Targets& add(double& v) { return push(&v); }
    template <TextVariable T>
    Targets& add(T& t) {
        return push(std::span<char>(t.chars()));
    }
    Targets& add(std::span<char> text) { return push(text); }
    std::span<const std::variant<int*, double*, std::span<char>>> view() const { return {v_.data(), n_}; }

private:
    Targets& push(std::variant<int*, double*, std::span<char>> x) {
        if (n_ == kCapacity) throw Failure(FailureKind::Fault, "too many variables in one read");
        v_[n_++] = x;
        return *this;
    }
    std::array<std::variant<int*, double*, std::span<char>>, kCapacity> v_{};
    std::size_t n_ = 0;
};

template <class T>
struct is_span : std::false_type {};
template <class T, std::size_t N>
struct is_span<std::span<T, N>> : std::true_type {};

template <class T>
constexpr Kind kind_of() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int> || std::is_same_v<U, long long>)
        return Kind::Int;
    else if constexpr (std::is_same_v<U, double>)
        return Kind::Real;
    else if constexpr (TextItem<U> || TextVariable<U>)
        return Kind::Text;
    else if constexpr (is_span<U>::value || std::is_same_v<U, Items> || std::is_same_v<U, Targets>)
        return Kind::List;
    else
        static_assert(!sizeof(U), "not an item a statement can take");
}

// ---------------------------------------------------------------------------
// One item at a time into the writer, one variable at a time from the readers.

inline void put(RecordWriter& w, int v) { w.put(static_cast<long long>(v)); }
inline void put(RecordWriter& w, long long v) { w.put(v); }
inline void put(RecordWriter& w, double v) { w.put(v); }
template <TextItem T>
void put(RecordWriter& w, const T& t) {
    if constexpr (std::convertible_to<const T&, std::string_view>)
        w.put(std::string_view(t));
    else
        w.put(std::string_view(t.view()));
}
template <class T, std::size_t N>
void put(RecordWriter& w, std::span<T, N> s) {
    for (const auto& x : s) put(w, x);
}
inline void put(RecordWriter& w, const Items& items) {
    for (const auto& x : items.view()) std::visit([&](auto v) { w.put(v); }, x);
}

template <class Reader>
void get(Reader& r, int& v) {
    r.get(v);
}
template <class Reader>
void get(Reader& r, double& v) {
    r.get(v);
}
template <class Reader, TextVariable T>
void get(Reader& r, T& t) {
    r.get(std::span<char>(t.chars()));
}
template <class Reader, class T, std::size_t N>
void get(Reader& r, std::span<T, N> s) {
    for (auto& x : s) get(r, x);
}
template <class Reader>
void get(Reader& r, const Targets& t) {
    for (const auto& x : t.view())
        std::visit(
            [&](auto p) {
                if constexpr (std::is_same_v<decltype(p), std::span<char>>)
                    r.get(p);
                else
                    r.get(*p);
            },
            x);
}

// The variables' values before a read that may be asked again, to restore
// them when it is.
class Snapshot {
public:
    template <class T>
    void save(T& x) {
        each(x, [&](void* p, std::size_t n) {
            if (used_ + n > bytes_.size()) throw Failure(FailureKind::Fault, "too many variables to keep");
            std::memcpy(bytes_.data() + used_, p, n);
            used_ += n;
        });
    }
    template <class T>
    void restore(T& x) {
        each(x, [&](void* p, std::size_t n) {
            std::memcpy(p, bytes_.data() + at_, n);
            at_ += n;
        });
    }
    void rewind() { at_ = 0; }

private:
    template <class F>
    static void each(int& v, F&& f) {
        f(&v, sizeof v);
    }
    template <class F>
    static void each(double& v, F&& f) {
        f(&v, sizeof v);
    }
    template <TextVariable T, class F>
    static void each(T& t, F&& f) {
        const std::span<char> c = t.chars();
        f(c.data(), c.size());
    }
    template <class T, std::size_t N, class F>
    static void each(std::span<T, N> s, F&& f) {
        for (auto& x : s) each(x, f);
    }
    template <class F>
    static void each(const Targets& t, F&& f) {
        for (const auto& x : t.view())
            std::visit(
                [&](auto p) {
                    if constexpr (std::is_same_v<decltype(p), std::span<char>>)
                        f(p.data(), p.size());
                    else
                        f(p, sizeof *p);
                },
                x);
    }

    std::array<unsigned char, 1024> bytes_{};
    std::size_t used_ = 0;
    std::size_t at_ = 0;
};

template <class Reader, class Make, class... Args>
bool read_statement(Io& io, At at, bool end_branch, Make&& make, Args&&... args);

// A failure of the lines themselves (one too long, a failed read) gets the
// place of the statement that read them.
template <class Reader, class Make, class... Args>
bool read_at(Io& io, At at, bool end_branch, Make&& make, Args&&... args) {
    try {
        return read_statement<Reader>(io, at, end_branch, std::forward<Make>(make), std::forward<Args>(args)...);
    } catch (const Failure& f) {
        if (f.has_place()) throw;
        throw Failure(f.kind(), f.message(), at.where);
    }
}

template <class Reader, class Make, class... Args>
bool read_statement(Io& io, At at, bool end_branch, Make&& make, Args&&... args) {
    const bool again = io.may_ask_again(at.unit);
    Snapshot snap;
    if (again) (snap.save(args), ...);
    for (;;) {
        Reader r = make(io.source(at.unit, at.where));
        (get(r, args), ...);
        const ReadStatus status = r.finish();
        constexpr bool free_form = std::is_same_v<Reader, FreeFormReader>;
        constexpr FailureKind bad = free_form ? FailureKind::MalformedValue : FailureKind::MalformedField;
        Io::Then then = Io::Then::Done;
        if constexpr (free_form)
            if (status == ReadStatus::Done) then = io.after_free_form(at.unit, r);
        if (then == Io::Then::Done) then = io.after_read(at.unit, status, r.trouble(), end_branch, bad, at.where);
        if (then == Io::Then::Done) return true;
        if (then == Io::Then::Ended) return false;
        snap.rewind();
        (snap.restore(args), ...);
    }
}

}  // namespace io

// One write statement: the items through the layout, as one or more records.
template <class... Args>
void write(io::Io& io, At at, io::WriteLayout<io::kind_of<Args>()...> layout, const Args&... args) {
    io::RecordWriter w(layout.get(), io.line_buffer(), io.sink(at.unit, at.where));
    (io::put(w, args), ...);
    w.finish();
}

// A write through a layout chosen at run time (a constant made beforehand):
// its items are checked as they are written.
template <class... Args>
void write(io::Io& io, At at, const io::Layout& layout, const Args&... args) {
    io::RecordWriter w(layout, io.line_buffer(), io.sink(at.unit, at.where));
    (io::put(w, args), ...);
    w.finish();
}

// One read statement through a layout; the end of the input ends the run.
template <class... Args>
void read(io::Io& io, At at, io::ReadLayout<io::kind_of<Args>()...> layout, Args&&... args) {
    io::read_at<io::RecordReader>(
        io, at, false, [&](io::LineSource& s) { return io::RecordReader(layout.get(), s); },
        std::forward<Args>(args)...);
}

// A read with an end-of-file branch: false when the input has ended.
template <class... Args>
[[nodiscard]] bool read_or_end(io::Io& io, At at, io::ReadLayout<io::kind_of<Args>()...> layout, Args&&... args) {
    return io::read_at<io::RecordReader>(
        io, at, true, [&](io::LineSource& s) { return io::RecordReader(layout.get(), s); },
        std::forward<Args>(args)...);
}

// The status form of a read: one line through a layout into the variables,
// its status returned (with what was wrong in `trouble`) where the statement
// form ends the run. A checker reads a data file with the run's layouts so.
template <class... Args>
io::ReadStatus read_line(std::string_view line, std::string& trouble, io::ReadLayout<io::kind_of<Args>()...> layout,
                         Args&&... args) {
    io::OneLine one(line);
    io::RecordReader r(layout.get(), one);
    (io::get(r, args), ...);
    const io::ReadStatus status = r.finish();
    trouble = r.trouble();
    return status;
}

// One free-form read.
template <class... Args>
void read_list(io::Io& io, At at, Args&&... args) {
    io::read_at<io::FreeFormReader>(
        io, at, false, [](io::LineSource& s) { return io::FreeFormReader(s); }, std::forward<Args>(args)...);
}

}  // namespace halmor
