// Items written through a layout into the lines of one record set.
#include <algorithm>

#include "io/number_forms.hpp"
#include "io/record.hpp"

namespace halmor::io {
namespace {

class LineWriter {
public:
    // The strings already in lines are reused, so that a statement written
    // again and again does not allocate its lines anew each time.
    explicit LineWriter(std::vector<std::string>& lines) : lines_(lines) { new_line(); }
    ~LineWriter() { lines_.resize(used_); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    std::string& line() { return lines_[used_ - 1]; }
    void new_line() {
        if (used_ < lines_.size())
            lines_[used_].clear();
        else
            lines_.emplace_back();
        ++used_;
        pos_ = 0;
    }
    void move_right(int n) { pos_ += static_cast<std::size_t>(n); }
    void move_to(int column) { pos_ = static_cast<std::size_t>(column - 1); }

    // Places characters at the position: blanks fill any gap left by a move.
    void place(std::string_view s) {
        std::string& l = line();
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
    std::size_t used_ = 0;  // lines of this record set so far
    std::size_t pos_ = 0;
    std::string scratch_;
};

[[noreturn]] void mismatch(const Edit& e) {
    throw LayoutError("item does not match edit " + std::string(1, "'XT/AIFEG"[static_cast<int>(e.code)]));
}

void write_value(LineWriter& w, const Edit& e, const Item& item) {
    switch (e.code) {
        case Code::A: {
            const auto* s = std::get_if<std::string_view>(&item);
            if (!s) mismatch(e);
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

void write_record_set(const Layout& layout, std::span<const Item> items,
                      std::vector<std::string>& lines) {
    LineWriter w(lines);
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = layout.edits.size();
    for (;;) {
        if (i == n) {
            if (next == items.size()) break;
            // A restart without a value edit would never take an item.
            if (!layout.restart_has_value)
                throw LayoutError("items outlast a layout whose restart holds no value edit");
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

}  // namespace halmor::io
