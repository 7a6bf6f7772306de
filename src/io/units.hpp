// The unit table: unit numbers connected to the console or to files in the
// run's directory, with the statements that write and read through layouts.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/layout.hpp"
#include "io/record.hpp"

namespace halmor::io {

class Io {
public:
    Io(std::istream& in, std::ostream& out, std::filesystem::path dir);
    ~Io();
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    // Ties the console units to standard input and output.
    void connect_console(int in_unit, int out_unit);

    // Connects a unit to a file that must exist, for reading from its start.
    void open_old(int unit, std::string_view name, std::source_location where);
    // Connects a unit to a file for writing: created when missing, an older
    // file replaced. Opening a unit already connected to the same file
    // changes nothing: records written afterwards follow the earlier ones.
    void open_unknown(int unit, std::string_view name, std::source_location where);
    // Steps a read unit back by one line.
    void backspace(int unit, std::source_location where);

    // One write statement: the items through the layout, as one or more records.
    void write(int unit, std::string_view layout, std::span<const Item> items,
               std::source_location where);
    // One read statement through a layout. With an end-of-file branch the
    // end of the input returns false; without one it ends the run.
    bool read(int unit, std::string_view layout, std::span<const Target> targets,
              bool end_branch, std::source_location where);
    // One free-form read.
    void read_list(int unit, std::span<const Target> targets, std::source_location where);

    // Hands every written file's records to the system; a file that cannot
    // take them ends the run with a failed write, as a write statement would.
    void flush_files(std::source_location where);

    // Closes every file with the records written so far.
    void close_all();

    const Layout& layout(std::string_view text);

private:
    struct Unit;
    Unit& unit(int number);
    // One read statement's lines from a read unit; bad characters in them
    // end the run with the unit's diagnostic.
    ReadResult take_lines(int number, std::source_location where,
                          const std::function<ReadResult(LineSource&)>& read_from);
    [[noreturn]] void fail(FailureKind kind, const Unit& u, int number, std::string detail,
                           std::source_location where) const;

    std::istream& in_;
    std::ostream& out_;
    std::filesystem::path dir_;
    std::map<int, std::unique_ptr<Unit>> units_;
    // Parsed layouts by their text; looked up by string_view without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Layout, TextHash, std::equal_to<>> layouts_;
    std::vector<std::string> lines_;  // scratch for one write statement
};

}  // namespace halmor::io
