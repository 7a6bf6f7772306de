// Items written through a layout into the lines of one record set.
#include "io/failure.hpp"
#include "io/number_forms.hpp"
#include "io/record.hpp"

namespace halmor::io {

RecordWriter::RecordWriter(const Layout& layout, std::string& line, LineSink& sink)
    : layout_(layout), walker_(layout), line_(line), sink_(sink) {
    line_.clear();
}

void RecordWriter::fault(const char* why) {
    throw Failure(FailureKind::Fault, std::string(why) + " in layout " + std::string(layout_.text));
}

void RecordWriter::slash() {
    sink_.line(line_);
    line_.clear();
    pos_ = 0;
}

// Places characters at the position: blanks fill any gap left by a move.
void RecordWriter::place(std::string_view s) {
    if (pos_ >= line_.size()) {
        line_.append(pos_ - line_.size(), ' ');
        line_.append(s);
    } else {
        const std::size_t end = pos_ + s.size();
        if (end > line_.size()) line_.resize(end, ' ');
        line_.replace(pos_, s.size(), s);
    }
    pos_ += s.size();
}

void RecordWriter::literal(std::string_view raw) {
    // A doubled quote in the layout stands for one.
    std::size_t from = 0;
    for (std::size_t q = raw.find("''"); q != std::string_view::npos; q = raw.find("''", from)) {
        place(raw.substr(from, q + 1 - from));
        from = q + 2;
    }
    place(raw.substr(from));
}

// Formats a field straight into the line when it is placed at its end.
template <class Put>
void RecordWriter::field(Put&& put) {
    if (pos_ == line_.size()) {
        put(line_);
        pos_ = line_.size();
    } else {
        scratch_.clear();
        put(scratch_);
        place(scratch_);
    }
}

DataEdit RecordWriter::edit_for(Code want1, Code want2, Code want3) {
    const DataEdit e = walker_.next(*this);
    if (e.code != want1 && e.code != want2 && e.code != want3) fault("an item of a kind its edit cannot take");
    return e;
}

void RecordWriter::put(long long v) {
    const DataEdit e = edit_for(Code::I);
    field([&](std::string& out) { put_int(out, v, e.width); });
}

void RecordWriter::put(double v) {
    const DataEdit e = edit_for(Code::F, Code::E, Code::G);
    field([&](std::string& out) {
        if (e.code == Code::F)
            put_fixed(out, v, e.width, e.digits);
        else if (e.code == Code::E)
            put_exponent(out, v, e.width, e.digits);
        else
            put_general(out, v, e.width, e.digits);
    });
}

void RecordWriter::put(std::string_view s) {
    const DataEdit e = edit_for(Code::A);
    const auto w = static_cast<std::size_t>(e.width);
    if (w == 0) {
        place(s);
    } else if (s.size() >= w) {
        place(s.substr(0, w));  // a longer value is cut to its first w characters
    } else {
        field([&](std::string& out) {
            out.append(w - s.size(), ' ');  // a shorter one is right-aligned
            out.append(s);
        });
    }
}

void RecordWriter::finish() {
    walker_.finish(*this);
    sink_.line(line_);
    line_.clear();
}

}  // namespace halmor::io
