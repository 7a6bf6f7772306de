// The record machinery: items written through a layout into lines, lines
// read through a layout into variables, and free-form answers. Each works one
// item at a time, so a statement passes its items straight from the
// variables, with no list built on the way.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "io/layout.hpp"

namespace halmor::io {

// Where the lines of a write statement go, each as it is ended.
class LineSink {
public:
    virtual void line(std::string_view text) = 0;

protected:
    ~LineSink() = default;
};

// Items through a layout into lines: items in order, the write ending at a
// data edit with no item left, the layout restarting on a new line when the
// items outlast it, X and T moves that add blanks only under later characters.
class RecordWriter {
public:
    // line is a buffer the statement reuses for the line being built.
    RecordWriter(const Layout& layout, std::string& line, LineSink& sink);

    void put(long long v);
    void put(double v);
    void put(std::string_view s);
    // No item left: the control edits up to the next data edit, and the
    // current line ends (even when empty).
    void finish();

    // The walker's context.
    void literal(std::string_view raw);
    void skip(int n) { pos_ += static_cast<std::size_t>(n); }
    void tab(int column) { pos_ = static_cast<std::size_t>(column - 1); }
    void slash();
    [[noreturn]] void fault(const char* why);

private:
    DataEdit edit_for(Code want1, Code want2 = Code::Literal, Code want3 = Code::Literal);
    void place(std::string_view s);
    template <class Put>
    void field(Put&& put);

    const Layout& layout_;
    Walker walker_;
    std::string& line_;
    LineSink& sink_;
    std::size_t pos_ = 0;
    std::string scratch_;
};

// The lines a read consumes, one at a time. The view stays valid until the
// next call.
class LineSource {
public:
    virtual bool next(std::string_view& line) = 0;

protected:
    ~LineSource() = default;
};

// One line handed out once, as a read statement over a single record takes
// it (a line of a data file read on its own, a field read back). The text it
// views must outlive it.
class OneLine final : public LineSource {
public:
    explicit OneLine(std::string_view line) : line_(line) {}
    bool next(std::string_view& line) override {
        if (taken_) return false;
        taken_ = true;
        line = line_;
        return true;
    }

private:
    std::string_view line_;
    bool taken_ = false;
};

enum class ReadStatus {
    Done,  // every variable read
    End,   // the input ended first
    Bad,   // a value that cannot be read (trouble() says which)
};

// Whole lines through a layout into variables: a short line counts as padded
// with blanks, blanks in numeric fields are ignored, a blank field is zero, a
// real without a point takes the edit's d implied decimals.
class RecordReader {
public:
    RecordReader(const Layout& layout, LineSource& source);  // takes the first line

    void get(int& v);
    void get(double& v);
    void get(std::span<char> text);
    ReadStatus finish();
    const std::string& trouble() const { return trouble_; }

    // The walker's context.
    [[noreturn]] void literal(std::string_view raw);
    void skip(int n) { pos_ += static_cast<std::size_t>(n); }
    void tab(int column) { pos_ = static_cast<std::size_t>(column - 1); }
    void slash();
    [[noreturn]] void fault(const char* why);

private:
    bool ready() const { return status_ == ReadStatus::Done; }
    std::string_view field(std::size_t w);
    void bad(std::string_view what, std::string_view field, std::size_t width);

    Walker walker_;
    LineSource& source_;
    std::string_view line_;
    std::size_t pos_ = 0;
    std::string field_;
    ReadStatus status_ = ReadStatus::Done;
    std::string trouble_;
};

// A free-form answer: values separated by blanks, commas or line ends; a
// slash ends the answer; two commas give a null value (the variable keeps
// its value); r*value and r* repeat; the rest of the last line is skipped.
class FreeFormReader {
public:
    explicit FreeFormReader(LineSource& source);  // takes the first line

    void get(int& v);
    void get(double& v);
    [[noreturn]] void get(std::span<char> text);
    ReadStatus finish() const { return status_; }
    const std::string& trouble() const { return trouble_; }

    // The values the read took, as typed ("8 and 65").
    const std::string& taken() const { return taken_; }
    // The first value the read took that a comma joins to digits after it,
    // the two reading as one number with a point in the comma's place
    // ("8,65": the decimal comma of 8.65), and the answer line that holds
    // it; both empty when there is none.
    const std::string& decimal_comma() const { return decimal_comma_; }
    const std::string& decimal_comma_line() const { return decimal_comma_line_; }

private:
    // The next value for a variable: its text, empty for a null value; false
    // when there is none (end, slash, trouble).
    bool value(std::string_view& text);
    // Notes the decimal comma that may follow the value token ending at pos_.
    void look_for_decimal_comma(std::string_view token);

    LineSource& source_;
    std::string_view line_;
    std::size_t pos_ = 0;
    bool after_separator_ = true;  // a comma now stands for a null value
    bool ended_ = false;           // a slash ended the answer
    int repeat_left_ = 0;          // copies of repeat_value_ still to hand out
    std::string_view repeat_value_;
    ReadStatus status_ = ReadStatus::Done;
    std::string trouble_;
    std::string taken_;
    std::string decimal_comma_;
    std::string decimal_comma_line_;
};

}  // namespace halmor::io
