// The unit table: the console units, data files opened old, written files
// created or replaced, positions, line ends, the console control column,
// the prompt out before console reads, and the failures it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/failure.hpp"
#include "io/io_support.hpp"
#include "io/line_io.hpp"
#include "io/units.hpp"
#include "model/slots.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

using test::Scratch;

constexpr int kKey = 5;   // console input
constexpr int kScr = 6;   // console output
constexpr int kRep = 3;   // a written file
constexpr int kDbf = 7;   // a read file

// A console and a directory with the unit table over them.
struct Table {
    explicit Table(std::string answers = "") : console(answers), io(console, dir.folders()) {
        io.connect_console(kKey, kScr);
    }
    const std::string& out() const { return console.out; }
    // Members are built in the order they are declared, so dir and console exist before io is
    // built over them; moving io above either would hand it an object not yet constructed.
    Scratch dir;
    io::ScriptConsole console;
    io::Io io;
};

// Runs f and returns the failure it ends with.
template <class F>
io::Failure failure_of(F f) {
    // If f returns without throwing, the test is marked failed and a Fault with text "none" comes
    // back, so the caller's checks on kind and message fail as well rather than reading nothing.
    try {
        f();
    } catch (const io::Failure& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return io::Failure(io::FailureKind::Fault, "none");
}

// ---------------------------------------------------------------------------
// Console output

TEST(ConsoleOutput, ControlColumnIsInterpretedNeverShown) {
    struct Case {
        const char* layout;
        // Null means the layout is written with no items, so only its literal text and edits make
        // the record.
        const char* text;  // one A item, or none when null
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"(' text')", nullptr, "text\n"},
        {"('0text')", nullptr, "\ntext\n"},
        {"('1text')", nullptr, "\ftext\n"},
        {"(A)", "0", "\n\n"},
        // Empty records stay empty lines.
        {"(/)", nullptr, "\n\n"},
        {"(/,/,5X,'text',/)", nullptr, "\n\n    text\n\n"},
        {"(/,30X,A,/,/)", "Program HALMOR ", "\n" + std::string(29, ' ') + "Program HALMOR \n\n\n"},
    };
    // Each case gets a fresh Table so out() holds only that case's output. The first column of
    // each record is taken as control: blank adds nothing, '0' puts an empty line first, '1' a
    // form feed. So in the last case 30X shows as 29 blanks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Table t;
        const io::Layout l = io::test::layout_of(c.layout);
        if (c.text)
            write(t.io, kScr, l, c.text);
        else
            write(t.io, kScr, l);
        EXPECT_EQ(t.out(), c.shown);
    }
    // Trailing blanks of a field are part of the line.
    Table t;
    // The record is " 5 Cl-     ": 1X makes the blank control column that is dropped, I2 gives "
    // 5", 1X a blank, and A8 takes the leftmost 8 characters of the blank-padded text.
    write(t.io, kScr, "(1X,I2,1X,A8)", 5, Text<20>("Cl-"));
    EXPECT_EQ(t.out(), " 5 Cl-     \n");
}

// ---------------------------------------------------------------------------
// Console input

TEST(ConsoleInput, CarriageReturnBeforeLineFeedIsNotPartOfTheLine) {
    // Every answer ends in CR LF except the last, "9", which has no line end at all.
    Table t("12\r\nabc\r\n7\r\nx\r\n9");
    int i = 0;
    Text<8> s;
    read(t.io, kKey, "(I2)", i);
    EXPECT_EQ(i, 12);
    read(t.io, kKey, "(A8)", s);
    EXPECT_EQ(s.view(), "abc     ");
    read_list(t.io, kKey, i);
    EXPECT_EQ(i, 7);
    Text<1> a;
    read(t.io, kKey, "(A1)", a);
    EXPECT_EQ(a.view(), "x");
    // A last line without its line end is still a line.
    read_list(t.io, kKey, i);
    EXPECT_EQ(i, 9);
    // read_or_end reports end of input by returning false instead of throwing, once the five
    // answers are used up.
    EXPECT_FALSE(read_or_end(t.io, kKey, "(A1)", a));
}

// A console that notes, at every answer taken, how much of what was written
// had not been flushed yet.
class WatchedConsole final : public io::Console {
public:
    explicit WatchedConsole(std::vector<std::string> answers) : answers_(std::move(answers)) {}
    bool read_line(std::string_view& line) override {
        // Noted before the answer is handed out, so even a read that finds no answer records what
        // the prompt left unflushed.
        unflushed_at_read.push_back(out.size() - flushed_);
        // Returning false is how this console signals end of input.
        if (next_ == answers_.size()) return false;
        line = answers_[next_++];
        return true;
    }
    void write(std::string_view b) override { out += b; }
    void flush() override { flushed_ = out.size(); }
    void error_line(std::string_view) override {}
    bool interactive() const override { return false; }
    // Returns true, so Io should flush what it wrote before each read; unflushed_at_read checks
    // that it does.
    bool prompt_before_read() const override { return true; }
    bool warnings() const override { return false; }
    const char* stream_on(const io::FileId&) const override { return nullptr; }

    std::string out;
    std::vector<std::size_t> unflushed_at_read;

private:
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    std::size_t flushed_ = 0;
};

TEST(ConsoleInput, ThePromptIsOutBeforeEveryRead) {
    Scratch dir;
    WatchedConsole console({"3", "Y"});
    io::Io io(console, dir.folders());
    io.connect_console(kKey, kScr);

    int n = 0;
    Text<1> ans;
    write(io, kScr, "(/,5X,'How many ?')");
    read_list(io, kKey, n);
    write(io, kScr, "(/,5X,'Sure ?')");
    read(io, kKey, "(A1)", ans);
    write(io, kScr, "(/,5X,'Again ?')");
    EXPECT_FALSE(read_or_end(io, kKey, "(A1)", ans));

    EXPECT_EQ(n, 3);
    EXPECT_EQ(ans.view(), "Y");
    // Three zeros: the two answered reads and the third one that meets end of input each found
    // everything flushed.
    EXPECT_EQ(console.unflushed_at_read, (std::vector<std::size_t>{0, 0, 0}));
    // Each layout starts with a slash, so its first record is empty and shows as a bare line end;
    // 5X then shows as 4 blanks.
    EXPECT_EQ(console.out, "\n    How many ?\n\n    Sure ?\n\n    Again ?\n");
}

// ---------------------------------------------------------------------------
// Read files

TEST(ReadFile, MustExistAndBeARegularFile) {
    Table t;
    // A folder under the data file's name is what makes open_old fail with NotRegular rather than
    // OpenMissing.
    std::filesystem::create_directory(t.dir.path() / "KESTOBAN.QVN");
    const struct {
        const char* name;
        io::FailureKind kind;
        const char* says;
    } cases[] = {{"GAS.STO", io::FailureKind::OpenMissing, "cannot open GAS.STO: No such file or directory"},
                 {"KESTOBAN.QVN", io::FailureKind::NotRegular, "cannot read KESTOBAN.QVN: it is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        io::Failure f = failure_of([&] { t.io.open_old(8, c.name, io::Place::here()); });
        EXPECT_EQ(f.kind(), c.kind);
        EXPECT_EQ(f.message(), c.says);
    }
}

TEST(ReadFile, LinesEndAtLineFeedWithoutTheCarriageReturnBeforeIt) {
    Table t;
    // Lines split only at LF, and a CR right before an LF is dropped. The lone CR in "a\rb" stays
    // in the line, so the file holds five lines.
    t.dir.put("KESTOBAN.QVN", "first\r\n\r\na\rb\r\nlf only\nlast\r\n");
    t.io.open_old(kDbf, "KESTOBAN.QVN", io::Place::here());
    Text<8> s;
    std::vector<std::string> got;
    while (read_or_end(t.io, kDbf, "(A8)", s)) got.emplace_back(s.view());
    const std::vector<std::string> want = {"first   ", "        ", "a\rb     ", "lf only ", "last    "};
    EXPECT_EQ(got, want);
    // Without an end-of-file branch the end of the file ends the run.
    io::Failure f = failure_of([&] { read(t.io, kDbf, "(A8)", s); });
    EXPECT_EQ(f.kind(), io::FailureKind::EndOfInput);
    EXPECT_EQ(f.message(), "end of KESTOBAN.QVN after line 5, before the read was complete");
}

TEST(ReadFile, StepBackOneLine) {
    Table t;
    t.dir.put("KESTOBAN.QVN", "header\r\nH+      x\r\nNa+\r\n");
    t.io.open_old(kDbf, "KESTOBAN.QVN", io::Place::here());
    Text<8> s;
    // At the start there is nothing to step back over.
    t.io.backspace(kDbf);
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "header  ");
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "H+      ");
    // The second line is read again. A20 takes the whole of "H+      x" padded with blanks, and
    // F2.0 falls on columns 21-22, past the line's end, so it reads as blanks, giving 0.
    t.io.backspace(kDbf);
    Text<20> name;
    double charge = -1.0;
    read(t.io, kDbf, "(A20,F2.0)", name, charge);
    EXPECT_EQ(name.view(), "H+      x           ");
    EXPECT_EQ(charge, 0.0);
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "Na+     ");
    // The line numbers of diagnostics count the line read again once more.
    io::Failure f = failure_of([&] { read(t.io, kDbf, "(A8)", s); });
    EXPECT_EQ(f.message(), "end of KESTOBAN.QVN after line 3, before the read was complete");
}

// ---------------------------------------------------------------------------
// Written files

TEST(WrittenFile, RecordsEndInCrLfAndTheControlColumnIsData) {
    Table t;
    // open_unknown creates the file, or replaces it if it exists.
    t.io.open_unknown(kRep, "HALOUT.DAT", io::Place::here());
    write(t.io, kRep, "('1  ',A)", "x");
    write(t.io, kRep, "('0',A)", "y");
    write(t.io, kRep, "(/)");
    write(t.io, kRep, "(1X,I2,1X,A8)", 5, Text<20>("Cl-"));
    // The file's contents are checked only after end_of_run.
    t.io.end_of_run();
    // In a file the control characters '1' and '0' are written as data. "(/)" gives two empty
    // records. The 1X blank stays at the front of the last record.
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "1  x\r\n0y\r\n\r\n\r\n  5 Cl-     \r\n");
    EXPECT_EQ(t.out(), "");
}

TEST(WrittenFile, OlderLongerFileIsReplaced) {
    Table t;
    std::string old;
    // The old content is far longer than what is written, so any old bytes left past the new
    // records would show. DERRUN.DAT is opened but never written and must end empty.
    for (int k = 0; k < 500; ++k) old += "an older report line that must not survive\r\n";
    t.dir.put("HALOUT.DAT", old);
    t.dir.put("DERRUN.DAT", old);
    t.io.open_unknown(kRep, "HALOUT.DAT", io::Place::here());
    t.io.open_unknown(10, "DERRUN.DAT", io::Place::here());
    write(t.io, kRep, "(A)", "new");
    t.io.end_of_run();
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "new\r\n");
    EXPECT_EQ(t.dir.get("DERRUN.DAT"), "");
}

TEST(WrittenFile, ReopeningAConnectedUnitKeepsItsPosition) {
    Table t;
    t.io.open_unknown(10, "DERRUN.DAT", io::Place::here());
    write(t.io, 10, "(A)", "first run file");
    t.io.open_unknown(14, "PLUVRUN.DAT", io::Place::here());
    write(t.io, 14, "(A)", "other");
    // Opening unit 10 again under the same name while it is connected neither rewinds nor empties
    // it, so the next record follows the first.
    t.io.open_unknown(10, "DERRUN.DAT", io::Place::here());
    write(t.io, 10, "(A)", "chosen again");
    t.io.end_of_run();
    EXPECT_EQ(t.dir.get("DERRUN.DAT"), "first run file\r\nchosen again\r\n");
    EXPECT_EQ(t.dir.get("PLUVRUN.DAT"), "other\r\n");
}

// Records reach the file at every console read, before the program waits.
TEST(WrittenFile, RecordsReachTheFileBeforeEveryConsoleRead) {
    Table t("1\n2\n");
    t.io.open_unknown(kRep, "HALOUT.DAT", io::Place::here());
    write(t.io, kRep, "(A)", "one");
    int n = 0;
    read_list(t.io, kKey, n);
    // The console read has pushed "one" into the file.
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "one\r\n");
    write(t.io, kRep, "(A)", "two");
    // A write alone does not reach the file; only the next console read pushes it.
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "one\r\n");  // not yet
    read_list(t.io, kKey, n);
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "one\r\ntwo\r\n");
}

TEST(WrittenFile, HoldsTheRecordsWrittenWhenTheTableGoes) {
    Scratch dir;
    {
        io::ScriptConsole console("");
        io::Io io(console, dir.folders());
        io.open_unknown(kRep, "HALOUT.DAT", io::Place::here());
        write(io, kRep, "(A)", "one");
        write(io, kRep, "(A)", "two");
    }
    EXPECT_EQ(dir.get("HALOUT.DAT"), "one\r\ntwo\r\n");
}

TEST(WrittenFile, CannotBeCreated) {
    Table t;
    // A folder at the file's path makes creation fail, and the message carries the system's error
    // text.
    std::filesystem::create_directory(t.dir.path() / "HALOUT.DAT");
    io::Failure f = failure_of([&] { t.io.open_unknown(kRep, "HALOUT.DAT", io::Place::here()); });
    EXPECT_EQ(f.kind(), io::FailureKind::OpenCreate);
    EXPECT_EQ(f.message(), "cannot create HALOUT.DAT: Is a directory");
}

TEST(WrittenFile, RecordsThatCannotBeStoredEndTheRun) {
    // /dev/full can be opened but refuses every write with "no space left", so the failure appears
    // only when records are stored.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    Table t;
    std::filesystem::create_symlink("/dev/full", t.dir.path() / "HALOUT.DAT");
    t.io.open_unknown(kRep, "HALOUT.DAT", io::Place::here());
    // This write does not throw: the record is held, and the failure comes from end_of_run.
    write(t.io, kRep, "(A)", "a record the device refuses");
    io::Failure f = failure_of([&] { t.io.end_of_run(); });
    EXPECT_EQ(f.kind(), io::FailureKind::WriteFailed);
    EXPECT_EQ(f.message(), "cannot write HALOUT.DAT: No space left on device");
}

// ---------------------------------------------------------------------------
// Diagnostics

// A routine of the program asking for a count, as the phases do; line
// receives the place of its read statement.
void ask_count(io::Io& io, int& n, int& line) {
    write(io, kScr, "(/,5X,'How many wells ?',/)");
    // __LINE__ + 1 is the line of the read_list call just below, which a failure must report as
    // its place; keep the two statements adjacent.
    line = __LINE__ + 1;
    read_list(io, kKey, n);
}

TEST(Diagnostic, NamesTheAnswerAndTheQuestionAndKeepsThePlace) {
    {
        Table t("");
        int n = 0;
        int line = 0;
        const io::Failure f = failure_of([&] { ask_count(t.io, n, line); });
        EXPECT_EQ(f.kind(), io::FailureKind::EndOfInput);
        // With no answers at all the answer line is 0, and the prompt's text, without its blanks,
        // is quoted as the question.
        EXPECT_EQ(f.diagnostic(), "halmor: end of input after answer line 0, with no answer to \"How many wells ?\"");
        EXPECT_TRUE(std::string_view(f.data().where.file).ends_with("tests/io/units_test.cpp"));
        EXPECT_EQ(f.data().where.line, static_cast<unsigned>(line));
    }
    {
        Table t("12\n3x\n");
        int n = 0;
        int line = 0;
        ask_count(t.io, n, line);
        const io::Failure f = failure_of([&] { ask_count(t.io, n, line); });
        EXPECT_EQ(f.kind(), io::FailureKind::MalformedValue);
        EXPECT_EQ(f.diagnostic(), "halmor: not an integer: \"3x\" at answer line 2, in reply to \"How many wells ?\"");
        EXPECT_EQ(f.data().where.line, static_cast<unsigned>(line));
    }
    {
        // A field holding a carriage return inside a line still gives one line.
        Table t;
        // Only the CR LF ends the line, so the first CR is data. F2.0 on columns 21-22 sees CR
        // then '1', and the diagnostic writes the CR as \x0d.
        t.dir.put("KESTOBAN.QVN", "H+                  \r1\r\n");
        t.io.open_old(kDbf, "KESTOBAN.QVN", io::Place::here());
        Text<20> name;
        double charge = 0.0;
        const io::Failure f = failure_of([&] { read(t.io, kDbf, "(A20,F2.0)", name, charge); });
        EXPECT_EQ(f.kind(), io::FailureKind::MalformedField);
        EXPECT_EQ(f.diagnostic(), "halmor: KESTOBAN.QVN line 1: malformed number \"\\x0d1\" in columns 21-22");
    }
}

}  // namespace
}  // namespace halmor
