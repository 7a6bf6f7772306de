// The line layer driven at run time from tables: layouts parsed from text,
// items and variables in run-time lists, lines kept in vectors.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/layout.hpp"
#include "io/line_io.hpp"
#include "io/number_forms.hpp"
#include "io/record.hpp"

namespace halmor::io::test {

// A layout parsed at run time; a malformed one throws std::invalid_argument.
// The layout refers to the text, which must outlive it.
inline Layout layout_of(std::string_view text) {
    Layout l;
    if (const char* why = parse_layout(text, l)) throw std::invalid_argument(why);
    return l;
}

// The lines of a write, kept.
class Collect final : public LineSink {
public:
    explicit Collect(std::vector<std::string>& lines) : lines_(lines) {}
    void line(std::string_view text) override { lines_.emplace_back(text); }

private:
    std::vector<std::string>& lines_;
};

using Value = std::variant<long long, double, std::string>;

// The items through the layout text; lines receives the lines.
inline void write_values(const std::string& layout_text, const std::vector<Value>& values,
                         std::vector<std::string>& lines) {
    const Layout l = layout_of(layout_text);
    lines.clear();
    std::string buf;
    Collect sink(lines);
    RecordWriter w(l, buf, sink);
    for (const Value& v : values) {
        std::visit(
            [&](const auto& x) {
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                    w.put(std::string_view(x));
                else
                    w.put(x);
            },
            v);
    }
    w.finish();
}

// The lines a read consumes; counts how many it took.
class Lines final : public LineSource {
public:
    explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool next(std::string_view& line) override {
        if (taken_ == lines_.size()) return false;
        line = lines_[taken_++];
        return true;
    }
    std::size_t taken() const { return taken_; }

private:
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
};

struct ReadOutcome {
    ReadStatus status;
    std::string trouble;
};

// Lines through a layout into a run-time list of variables.
inline ReadOutcome read_through(const Layout& l, const Targets& t, LineSource& src) {
    RecordReader r(l, src);
    get(r, t);
    const ReadStatus s = r.finish();
    return {s, r.trouble()};
}

// A free-form read into a run-time list of variables.
inline ReadOutcome read_free(const Targets& t, LineSource& src) {
    FreeFormReader r(src);
    get(r, t);
    return {r.finish(), r.trouble()};
}

// One field of a number form, as a string.
inline std::string int_form(long long v, int w) {
    std::string s;
    put_int(s, v, w);
    return s;
}
inline std::string fixed_form(double v, int w, int d) {
    std::string s;
    put_fixed(s, v, w, d);
    return s;
}
inline std::string exponent_form(double v, int w, int d) {
    std::string s;
    put_exponent(s, v, w, d);
    return s;
}
inline std::string general_form(double v, int w, int d) {
    std::string s;
    put_general(s, v, w, d);
    return s;
}

}  // namespace halmor::io::test
