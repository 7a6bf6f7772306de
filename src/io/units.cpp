#include "io/units.hpp"

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace halmor::io {

struct Io::Unit {
    enum class Kind { ConsoleIn, ConsoleOut, FileIn, FileOut } kind;
    std::string name;                // file name, or a description of the console
    std::vector<std::string> lines;  // a read file, whole
    std::size_t next = 0;            // next line of a read file
    std::ofstream file;              // a written file
};

namespace {

// Lines of a file read unit; remembers the line just handed out for a step back.
class FileLines final : public LineSource {
public:
    explicit FileLines(std::vector<std::string>& lines, std::size_t& next) : lines_(lines), next_(next) {}
    bool next(std::string_view& line) override {
        if (next_ >= lines_.size()) return false;
        line = lines_[next_++];
        return true;
    }

private:
    std::vector<std::string>& lines_;
    std::size_t& next_;
};

// Lines of the console; standard output is flushed before every line is
// taken, so a person at a terminal sees the prompt before typing.
class ConsoleLines final : public LineSource {
public:
    ConsoleLines(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
    bool next(std::string_view& line) override {
        out_.flush();
        if (!std::getline(in_, buf_)) return false;
        if (!buf_.empty() && buf_.back() == '\r') buf_.pop_back();
        line = buf_;
        return true;
    }

private:
    std::istream& in_;
    std::ostream& out_;
    std::string buf_;
};

std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

Io::Io(std::istream& in, std::ostream& out, std::filesystem::path dir)
    : in_(in), out_(out), dir_(std::move(dir)) {}

Io::~Io() { close_all(); }

void Io::connect_console(int in_unit, int out_unit) {
    auto i = std::make_unique<Unit>();
    i->kind = Unit::Kind::ConsoleIn;
    i->name = "console input";
    units_[in_unit] = std::move(i);
    auto o = std::make_unique<Unit>();
    o->kind = Unit::Kind::ConsoleOut;
    o->name = "console output";
    units_[out_unit] = std::move(o);
}

Io::Unit& Io::unit(int number) {
    auto it = units_.find(number);
    if (it == units_.end()) throw std::logic_error("unit " + std::to_string(number) + " is not connected");
    return *it->second;
}

void Io::fail(FailureKind kind, const Unit& u, int number, std::string detail,
              std::source_location where) const {
    out_.flush();
    throw Failure(kind, number, u.name, std::move(detail), where);
}

void Io::open_old(int number, std::string_view name, std::source_location where) {
    auto u = std::make_unique<Unit>();
    u->kind = Unit::Kind::FileIn;
    u->name = std::string(name);
    std::ifstream f(dir_ / std::string(name), std::ios::binary);
    std::error_code ec;
    if (!f || std::filesystem::is_directory(dir_ / std::string(name), ec))
        fail(FailureKind::OpenMissing, *u, number, "status old, file missing or unreadable", where);
    std::ostringstream content;
    content << f.rdbuf();
    if (f.bad()) fail(FailureKind::OpenMissing, *u, number, "read error", where);
    u->lines = split_lines(content.str());
    units_[number] = std::move(u);
}

void Io::open_unknown(int number, std::string_view name, std::source_location where) {
    auto it = units_.find(number);
    if (it != units_.end() && it->second->kind == Unit::Kind::FileOut && it->second->name == name)
        return;  // already connected: keeps its position
    auto u = std::make_unique<Unit>();
    u->kind = Unit::Kind::FileOut;
    u->name = std::string(name);
    u->file.open(dir_ / std::string(name), std::ios::binary | std::ios::out | std::ios::trunc);
    if (!u->file) fail(FailureKind::OpenCreate, *u, number, "", where);
    units_[number] = std::move(u);
}

void Io::backspace(int number, std::source_location) {
    Unit& u = unit(number);
    if (u.kind == Unit::Kind::FileIn && u.next > 0) --u.next;
}

const Layout& Io::layout(std::string_view text) {
    auto it = layouts_.find(text);
    if (it != layouts_.end()) return it->second;
    return layouts_.emplace(std::string(text), parse_layout(text)).first->second;
}

void Io::write(int number, std::string_view text, std::span<const Item> items,
               std::source_location where) {
    Unit& u = unit(number);
    write_record_set(layout(text), items, lines_);
    if (u.kind == Unit::Kind::ConsoleOut) {
        // The first character of a console line is a control character:
        // blank an ordinary line, 0 an empty line first, 1 a new page.
        for (const std::string& l : lines_) {
            if (!l.empty()) {
                if (l[0] == '0') out_ << '\n';
                else if (l[0] == '1') out_ << '\f';
                out_.write(l.data() + 1, static_cast<std::streamsize>(l.size() - 1));
            }
            out_ << '\n';
        }
        return;
    }
    if (u.kind != Unit::Kind::FileOut) throw std::logic_error("write to a read unit");
    for (const std::string& l : lines_) {
        u.file.write(l.data(), static_cast<std::streamsize>(l.size()));
        u.file.write("\r\n", 2);
    }
    if (!u.file) fail(FailureKind::WriteFailed, u, number, "", where);
}

ReadResult Io::take_lines(int number, std::source_location where,
                         const std::function<ReadResult(LineSource&)>& read_from) {
    Unit& u = unit(number);
    try {
        if (u.kind == Unit::Kind::ConsoleIn) {
            ConsoleLines src(in_, out_);
            return read_from(src);
        }
        if (u.kind == Unit::Kind::FileIn) {
            FileLines src(u.lines, u.next);
            return read_from(src);
        }
    } catch (const InputError& e) {
        fail(e.kind, u, number, e.detail, where);
    }
    throw std::logic_error("read from a write unit");
}

bool Io::read(int number, std::string_view text, std::span<const Target> targets, bool end_branch,
              std::source_location where) {
    const Layout& l = layout(text);
    const ReadResult r =
        take_lines(number, where, [&](LineSource& src) { return read_record_set(l, targets, src); });
    if (r == ReadResult::End) {
        if (end_branch) return false;
        fail(FailureKind::EndOfInput, unit(number), number, "", where);
    }
    return true;
}

void Io::read_list(int number, std::span<const Target> targets, std::source_location where) {
    const ReadResult r = take_lines(number, where, [&](LineSource& src) { return read_free_form(targets, src); });
    if (r == ReadResult::End) fail(FailureKind::EndOfInput, unit(number), number, "", where);
}

void Io::flush_files(std::source_location where) {
    for (auto& [number, u] : units_) {
        if (u->kind != Unit::Kind::FileOut || !u->file.is_open()) continue;
        u->file.flush();
        if (!u->file) fail(FailureKind::WriteFailed, *u, number, "", where);
    }
}

void Io::close_all() {
    out_.flush();
    for (auto& [number, u] : units_)
        if (u->kind == Unit::Kind::FileOut && u->file.is_open()) u->file.close();
}

}  // namespace halmor::io
