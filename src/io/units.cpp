/*
 * Keeps the table of unit numbers, each tied to the console's input, the console's output, a data
 * file being read or a file being written. Statements reach a unit by number through source and
 * sink, which hand out the unit's LineSource or LineSink. ConsoleIn counts answer lines and keeps
 * the last one. ConsoleOut turns the first character of each line into spacing, and keeps both
 * what was shown since the last read and the first text line of the latest write statement.
 * after_read and after_free_form turn a read's outcome into Done, AskAgain or Ended, or into a
 * Failure that names the answer line and question, or the file and its line.
 */
#include "io/units.hpp"

#include <algorithm>

#include "io/failure.hpp"

namespace halmor::io {

// A Data unit sets only data and an Out unit only out. The console units set neither, so id()
// gives a default FileId and name() gives "the console".
struct Io::Unit {
    enum class Kind { ConsoleIn, ConsoleOut, Data, Out };
    int number = 0;
    Kind kind = Kind::ConsoleIn;
    std::unique_ptr<DataFile> data;
    std::unique_ptr<OutFile> out;

    // open_old and open_unknown compare this id with every connected unit to refuse a file already
    // in use.
    FileId id() const { return data ? data->id() : out ? out->id() : FileId{}; }
    std::string name() const { return data ? data->name() : out ? out->name() : std::string("the console"); }
};

// Answer lines from the console, counted.
class Io::ConsoleIn final : public LineSource {
public:
    explicit ConsoleIn(Io& io) : io_(io) {}
    bool next(std::string_view& line) override {
        if (!io_.console_.read_line(line)) return false;
        ++io_.answer_line_;
        // The copy kept as the last answer holds at most the line's first 4096 characters.
        io_.answer_.assign(line.substr(0, std::min<std::size_t>(line.size(), 4096)));
        return true;
    }

private:
    Io& io_;
};

// Console lines: the first character of each is a control character, blank
// for an ordinary line, 0 for an empty line first, 1 for a new page. What is
// shown since the last read is kept, to be shown again when an answer is
// asked again; the first line with text of the last write statement that
// wrote any names the question in diagnostics and warnings.
class Io::ConsoleOut final : public LineSink {
public:
    explicit ConsoleOut(Io& io) : io_(io) {}
    // A write statement starts.
    void statement() { statement_started_ = true; }
    // "0Total" shows a newline, "Total" and a newline. A leading '1' shows a form feed first. Any
    // other first character, blank included, is dropped with no control. An empty line shows only
    // a newline.
    void line(std::string_view l) override {
        std::string_view control;
        if (!l.empty()) {
            if (l[0] == '0') control = "\n";
            if (l[0] == '1') control = "\f";
            l.remove_prefix(1);
        }
        show(control);
        show(l);
        show("\n");
        const std::size_t first = l.find_first_not_of(' ');
        // Only the first line with text after statement() sets the question, trimmed of blanks and
        // cut to 200 characters. " How many? " gives "How many?". If a statement writes only blank
        // lines, the flag stays set until a later line has text.
        if (first != std::string_view::npos && statement_started_) {
            statement_started_ = false;
            const std::size_t last = l.find_last_not_of(' ');
            question.assign(l.substr(first, std::min<std::size_t>(last + 1 - first, 200)));
        }
    }
    void show(std::string_view s) {
        io_.console_.write(s);
        // A piece that would take shown past kKeep is still written but left out of shown, so
        // shown_again repeats only what was kept.
        if (shown.size() + s.size() <= kKeep) shown += s;
    }
    void shown_again() { io_.console_.write(shown); }

    static constexpr std::size_t kKeep = std::size_t{16} * 1024;
    std::string shown;     // what the console showed since the last read
    std::string question;  // the question's first line

private:
    Io& io_;
    bool statement_started_ = false;
};

Io::Io(Console& console, Folders folders, IoOptions options)
    : console_(console), folders_(folders), options_(std::move(options)) {}

// Salvaging here lets records written so far reach the system even when the run ends by an
// exception.
Io::~Io() { salvage(); }

// The search is linear, and the first unit with the number is returned.
Io::Unit* Io::find(int number) {
    for (auto& u : units_)
        if (u->number == number) return u.get();
    return nullptr;
}

Io::Unit& Io::unit(int number, Place where) {
    Unit* u = find(number);
    if (!u) fault("unit " + std::to_string(number) + " is not connected", where);
    return *u;
}

void Io::fault(std::string what, Place where) const { throw Failure(FailureKind::Fault, std::move(what), where); }

void Io::connect_console(int in_unit, int out_unit) {
    // The console helpers exist only after this call. question() tests console_out_ for null, and
    // the console branches of after_read are reached only for units made here.
    console_in_ = std::make_unique<ConsoleIn>(*this);
    console_out_ = std::make_unique<ConsoleOut>(*this);
    auto i = std::make_unique<Unit>();
    i->number = in_unit;
    i->kind = Unit::Kind::ConsoleIn;
    units_.push_back(std::move(i));
    auto o = std::make_unique<Unit>();
    o->number = out_unit;
    o->kind = Unit::Kind::ConsoleOut;
    units_.push_back(std::move(o));
}

void Io::open_old(int number, std::string_view name, Place where) {
    auto u = std::make_unique<Unit>();
    u->number = number;
    u->kind = Unit::Kind::Data;
    const LoadedFile* loaded = nullptr;
    // The loaded list is searched by name with no early exit, so the last entry with that name is
    // used. A name not in the list is opened from the data folder.
    for (const auto& [loaded_name, file] : options_.loaded)
        if (loaded_name == name) loaded = file;
    try {
        u->data = loaded ? std::make_unique<DataFile>(name, *loaded) : std::make_unique<DataFile>(folders_.data, name);
    } catch (const Failure& f) {
        // The failure keeps its kind and message but takes the statement's Place.
        throw Failure(f.kind(), f.message(), where);
    }
    // A file whose id matches any connected unit is refused with SameFile. The new unit is then
    // dropped, and it was never added to the table.
    for (const auto& other : units_)
        if (other->id() == u->id())
            throw Failure(FailureKind::SameFile,
                          std::string(name) + " is the same file as " + other->name() + ", already in use by this run",
                          where);
    units_.push_back(std::move(u));
}

void Io::open_unknown(int number, std::string_view name, Place where) {
    Unit* connected = find(number);
    // Reopening the same name on the same unit returns here, so records written later follow the
    // earlier ones. The test compares names, not ids.
    if (connected && connected->out && connected->out->name() == name) return;  // keeps its position
    if (connected) fault("unit " + std::to_string(number) + " is connected to another file", where);
    auto u = std::make_unique<Unit>();
    u->number = number;
    u->kind = Unit::Kind::Out;
    try {
        // With discard_files the OutFile is built from the name alone and no folder is used.
        u->out = options_.discard_files ? std::make_unique<OutFile>(name)
                                        : std::make_unique<OutFile>(folders_.out, name, options_.new_files);
    } catch (const Failure& f) {
        throw Failure(f.kind(), f.message(), where);
    }
    const FileId id = u->out->id();
    for (const auto& other : units_)
        if (other->id() == id)
            throw Failure(FailureKind::SameFile,
                          std::string(name) + " is the same file as " + other->name() +
                              ", already in use by this run; it was left as it is",
                          where);
    // Both identity checks come before start(), which is why the messages can say the file was
    // left as it is. stream_on names a console stream that uses the same file.
    if (const char* stream = console_.stream_on(id))
        throw Failure(FailureKind::SameFile,
                      std::string(name) + " is the file " + stream + " uses; it was left as it is", where);
    try {
        // start() is the first step that touches the file; its failure also takes the statement's
        // Place.
        u->out->start();
    } catch (const Failure& f) {
        throw Failure(f.kind(), f.message(), where);
    }
    units_.push_back(std::move(u));
}

void Io::backspace(int number) {
    Unit* u = find(number);
    // Units that are unknown or not data units are ignored.
    if (u && u->data) u->data->step_back();
}

int Io::lines_read(int number) {
    Unit* u = find(number);
    return u && u->data ? u->data->line_number() : 0;
}

LineSink& Io::sink(int number, Place where) {
    Unit& u = unit(number, where);
    if (u.kind == Unit::Kind::ConsoleOut) {
        // Each call for the console output marks a new write statement, so the first text line it
        // writes becomes the question.
        console_out_->statement();
        return *console_out_;
    }
    if (u.kind == Unit::Kind::Out) return *u.out;
    // fault never returns, so no value follows it.
    fault("write to a unit connected for reading", where);
}

void Io::sync_files() {
    for (auto& u : units_)
        if (u->out) u->out->sync();
}

LineSource& Io::source(int number, Place where) {
    Unit& u = unit(number, where);
    if (u.kind == Unit::Kind::Data) return *u.data;
    // unit() has already faulted when the number is not connected.
    if (u.kind != Unit::Kind::ConsoleIn) fault("read from a unit connected for writing", where);
    // Nothing written is lost, whatever happens while the program waits.
    try {
        // Syncing written files before the prompt means a run that stops at this read loses none
        // of its records. Failures take the read's Place.
        if (options_.write_through) sync_files();
        if (console_.prompt_before_read()) console_.flush();
    } catch (const Failure& f) {
        throw Failure(f.kind(), f.message(), where);
    }
    return *console_in_;
}

bool Io::may_ask_again(int number) const {
    // Only a connected console input unit on an interactive console qualifies.
    if (!console_.interactive()) return false;
    for (const auto& u : units_)
        if (u->number == number) return u->kind == Unit::Kind::ConsoleIn;
    return false;
}

std::string Io::question() const {
    return console_out_ && !console_out_->question.empty() ? quoted_text(console_out_->question, 80)
                                                           : std::string("the first question");
}

Io::Then Io::after_read(int number, ReadStatus status, const std::string& trouble, bool end_branch, FailureKind bad,
                        Place where) {
    Unit& u = unit(number, where);
    const bool console = u.kind == Unit::Kind::ConsoleIn;
    if (status == ReadStatus::Done) {
        // A completed console read clears shown, so a later retry repeats only what was written
        // after this answer.
        if (console) console_out_->shown.clear();
        return Then::Done;
    }
    if (status == ReadStatus::End) {
        if (end_branch) return Then::Ended;
        // Without an end branch, the end of console input names how many answer lines came and
        // which question went unanswered. A file names its last line read.
        if (console)
            throw Failure(
                FailureKind::EndOfInput,
                "end of input after answer line " + std::to_string(answer_line_) + ", with no answer to " + question(),
                where);
        throw Failure(FailureKind::EndOfInput,
                      "end of " + u.name() + " after line " + std::to_string(u.data->line_number()) +
                          ", before the read was complete",
                      where);
    }
    if (console) {
        // An interactive console prints the trouble, shows again what came since the last read,
        // and asks again. Otherwise the trouble becomes a Failure of the caller's kind.
        if (console_.interactive()) {
            console_.error_line("halmor: " + trouble + "; please type the answer again");
            console_out_->shown_again();
            return Then::AskAgain;
        }
        throw Failure(bad, trouble + " at answer line " + std::to_string(answer_line_) + ", in reply to " + question(),
                      where);
    }
    throw Failure(bad, u.name() + " line " + std::to_string(u.data->line_number()) + ": " + trouble, where);
}

Io::Then Io::after_free_form(int number, const FreeFormReader& r) {
    const Unit* u = find(number);
    // Only console reads in which the reader recorded a comma between digits are checked. All
    // others are Done at once.
    if (!u || u->kind != Unit::Kind::ConsoleIn || r.decimal_comma().empty()) return Then::Done;
    const std::string& pair = r.decimal_comma();
    if (console_.interactive()) {
        std::string point = pair;
        std::string blank = pair;
        // The comma in the pair is replaced to show both meanings. "8,65" gives "8.65" for a
        // decimal and "8 65" for two values.
        point[point.find(',')] = '.';
        blank[blank.find(',')] = ' ';
        console_.error_line("halmor: " + quoted_text(r.decimal_comma_line()) +
                            " has a comma between digits and would be read as " + r.taken() +
                            "; please type the answer again, with " + point + " for a decimal or " + blank +
                            " for two values");
        console_out_->shown_again();
        return Then::AskAgain;
    }
    // Without a person to ask, the answer is taken as read and a warning records how it was read.
    warn("the answer " + quoted_text(r.decimal_comma_line()) + " to " + question() + " (answer line " +
         std::to_string(answer_line_) + ") was read as " + r.taken() +
         "; a comma separates values, so type decimals with a point");
    return Then::Done;
}

void Io::end_of_heading() {
    if (console_out_) console_out_->shown.clear();
}

void Io::warn(std::string_view text) {
    // When the console takes no warnings, the warning is not kept in warnings_ either.
    if (!console_.warnings()) return;
    warnings_.emplace_back(text);
    console_.error_line("halmor: warning: " + std::string(text));
}

void Io::end_of_run() {
    // Unlike salvage, any failure here propagates to the caller.
    sync_files();
    console_.flush();
}

void Io::salvage() noexcept {
    for (auto& u : units_) {
        if (!u->out) continue;
        // Each written file is synced in turn. A failure in one does not stop the others or the
        // console flush, and nothing is thrown.
        try {
            u->out->sync();
        } catch (const Failure&) {
            // the first failure is the one told
        }
    }
    try {
        console_.flush();
    } catch (const Failure&) {
        // likewise
    }
}

}  // namespace halmor::io
