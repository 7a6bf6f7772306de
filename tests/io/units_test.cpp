// The unit table: the console units, data files opened old, written files
// created or replaced, positions, line ends, the console control column,
// flushing before console reads, and the failures it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "io/failure.hpp"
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
    explicit Table(std::string answers = "") : in(std::move(answers)), io(in, out, dir.path()) {
        io.connect_console(kKey, kScr);
    }
    Scratch dir;
    std::istringstream in;
    std::ostringstream out;
    io::Io io;
};

// Runs f and returns the failure it ends with.
template <class F>
Failure failure_of(F f) {
    try {
        f();
    } catch (const Failure& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return Failure(FailureKind::DoesNotFit, 0, "", "", std::source_location::current());
}

// ---------------------------------------------------------------------------
// Console output

TEST(ConsoleOutput, ControlColumnIsInterpretedNeverShown) {
    struct Case {
        const char* layout;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Table t;
        if (c.text)
            write(t.io, kScr, c.layout, c.text);
        else
            write(t.io, kScr, c.layout);
        EXPECT_EQ(t.out.str(), c.shown);
    }
    // Trailing blanks of a field are part of the line.
    Table t;
    write(t.io, kScr, "(1X,I2,1X,A8)", 5, Text<20>("Cl-"));
    EXPECT_EQ(t.out.str(), " 5 Cl-     \n");
}

// ---------------------------------------------------------------------------
// Console input

TEST(ConsoleInput, CarriageReturnBeforeLineFeedIsNotPartOfTheLine) {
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
    EXPECT_FALSE(read_or_end(t.io, kKey, "(A1)", a));
}

// Standard output that remembers how much of what was written has been flushed.
class OutBuf final : public std::stringbuf {
public:
    std::size_t unflushed() const { return str().size() - flushed_; }

protected:
    int sync() override {
        flushed_ = str().size();
        return 0;
    }

private:
    std::size_t flushed_ = 0;
};

// Standard input handing out one character at a time; at every request it
// notes how much of the output had not been flushed yet.
class InBuf final : public std::streambuf {
public:
    InBuf(std::string text, const OutBuf& out) : text_(std::move(text)), out_(out) {}
    std::vector<std::size_t> unflushed_at_request;

protected:
    int_type underflow() override {
        unflushed_at_request.push_back(out_.unflushed());
        if (pos_ == text_.size()) return traits_type::eof();
        ch_ = text_[pos_++];
        setg(&ch_, &ch_, &ch_ + 1);
        return traits_type::to_int_type(ch_);
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
    char ch_ = 0;
    const OutBuf& out_;
};

TEST(ConsoleInput, OutputIsFlushedBeforeEveryRead) {
    Scratch dir;
    OutBuf outbuf;
    InBuf inbuf("3\nY\n", outbuf);
    std::ostream out(&outbuf);
    std::istream in(&inbuf);
    io::Io io(in, out, dir.path());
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
    ASSERT_GE(inbuf.unflushed_at_request.size(), 3u);
    for (std::size_t k = 0; k < inbuf.unflushed_at_request.size(); ++k)
        EXPECT_EQ(inbuf.unflushed_at_request[k], 0u) << "request " << k;
    EXPECT_EQ(outbuf.str(), "\n    How many ?\n\n    Sure ?\n\n    Again ?\n");
}

// ---------------------------------------------------------------------------
// Read files

TEST(ReadFile, MustExist) {
    Table t;
    std::filesystem::create_directory(t.dir.path() / "KESTOBAN.QVN");
    for (const char* name : {"GAS.STO", "KESTOBAN.QVN"}) {
        SCOPED_TRACE(name);
        Failure f = failure_of([&] { t.io.open_old(8, name, std::source_location::current()); });
        EXPECT_EQ(f.kind(), FailureKind::OpenMissing);
        EXPECT_EQ(f.unit(), 8);
        EXPECT_EQ(f.file(), name);
    }
}

TEST(ReadFile, LinesEndAtLineFeedWithoutTheCarriageReturnBeforeIt) {
    Table t;
    t.dir.put("KESTOBAN.QVN", "first\r\n\r\na\rb\r\nlf only\nlast\r\n");
    t.io.open_old(kDbf, "KESTOBAN.QVN", std::source_location::current());
    Text<8> s;
    std::vector<std::string> got;
    while (read_or_end(t.io, kDbf, "(A8)", s)) got.emplace_back(s.view());
    const std::vector<std::string> want = {"first   ", "        ", "a\rb     ", "lf only ", "last    "};
    EXPECT_EQ(got, want);
    // Without an end-of-file branch the end of the file ends the run.
    Failure f = failure_of([&] { read(t.io, kDbf, "(A8)", s); });
    EXPECT_EQ(f.kind(), FailureKind::EndOfInput);
    EXPECT_EQ(f.unit(), kDbf);
    EXPECT_EQ(f.file(), "KESTOBAN.QVN");
}

TEST(ReadFile, StepBackOneLine) {
    Table t;
    t.dir.put("KESTOBAN.QVN", "header\r\nH+      x\r\nNa+\r\n");
    t.io.open_old(kDbf, "KESTOBAN.QVN", std::source_location::current());
    Text<8> s;
    // At the start there is nothing to step back over.
    t.io.backspace(kDbf, std::source_location::current());
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "header  ");
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "H+      ");
    t.io.backspace(kDbf, std::source_location::current());
    Text<20> name;
    double charge = -1.0;
    read(t.io, kDbf, "(A20,F2.0)", name, charge);
    EXPECT_EQ(name.view(), "H+      x           ");
    EXPECT_EQ(charge, 0.0);
    read(t.io, kDbf, "(A8)", s);
    EXPECT_EQ(s.view(), "Na+     ");
}

// ---------------------------------------------------------------------------
// Written files

TEST(WrittenFile, RecordsEndInCrLfAndTheControlColumnIsData) {
    Table t;
    t.io.open_unknown(kRep, "HALOUT.DAT", std::source_location::current());
    write(t.io, kRep, "('1  ',A)", "x");
    write(t.io, kRep, "('0',A)", "y");
    write(t.io, kRep, "(/)");
    write(t.io, kRep, "(1X,I2,1X,A8)", 5, Text<20>("Cl-"));
    t.io.close_all();
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "1  x\r\n0y\r\n\r\n\r\n  5 Cl-     \r\n");
    EXPECT_EQ(t.out.str(), "");
}

TEST(WrittenFile, OlderLongerFileIsReplaced) {
    Table t;
    std::string old;
    for (int k = 0; k < 500; ++k) old += "an older report line that must not survive\r\n";
    t.dir.put("HALOUT.DAT", old);
    t.dir.put("DERRUN.DAT", old);
    t.io.open_unknown(kRep, "HALOUT.DAT", std::source_location::current());
    t.io.open_unknown(10, "DERRUN.DAT", std::source_location::current());
    write(t.io, kRep, "(A)", "new");
    t.io.close_all();
    EXPECT_EQ(t.dir.get("HALOUT.DAT"), "new\r\n");
    EXPECT_EQ(t.dir.get("DERRUN.DAT"), "");
}

TEST(WrittenFile, ReopeningAConnectedUnitKeepsItsPosition) {
    Table t;
    t.io.open_unknown(10, "DERRUN.DAT", std::source_location::current());
    write(t.io, 10, "(A)", "first run file");
    t.io.open_unknown(14, "PLUVRUN.DAT", std::source_location::current());
    write(t.io, 14, "(A)", "other");
    t.io.open_unknown(10, "DERRUN.DAT", std::source_location::current());
    write(t.io, 10, "(A)", "chosen again");
    t.io.close_all();
    EXPECT_EQ(t.dir.get("DERRUN.DAT"), "first run file\r\nchosen again\r\n");
    EXPECT_EQ(t.dir.get("PLUVRUN.DAT"), "other\r\n");
}

TEST(WrittenFile, HoldsTheRecordsWrittenWhenTheTableGoes) {
    Scratch dir;
    {
        std::istringstream in;
        std::ostringstream out;
        io::Io io(in, out, dir.path());
        io.open_unknown(kRep, "HALOUT.DAT", std::source_location::current());
        write(io, kRep, "(A)", "one");
        write(io, kRep, "(A)", "two");
    }
    EXPECT_EQ(dir.get("HALOUT.DAT"), "one\r\ntwo\r\n");
}

TEST(WrittenFile, CannotBeCreated) {
    Table t;
    std::filesystem::create_directory(t.dir.path() / "HALOUT.DAT");
    Failure f = failure_of([&] { t.io.open_unknown(kRep, "HALOUT.DAT", std::source_location::current()); });
    EXPECT_EQ(f.kind(), FailureKind::OpenCreate);
    EXPECT_EQ(f.unit(), kRep);
    EXPECT_EQ(f.file(), "HALOUT.DAT");
}

TEST(WrittenFile, RecordsThatCannotBeStoredEndTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    std::istringstream in;
    std::ostringstream out;
    io::Io io(in, out, "/dev");
    io.open_unknown(kRep, "full", std::source_location::current());
    write(io, kRep, "(A)", "a record the device refuses");
    Failure f = failure_of([&] { io.flush_files(std::source_location::current()); });
    EXPECT_EQ(f.kind(), FailureKind::WriteFailed);
    EXPECT_EQ(f.unit(), kRep);
    EXPECT_EQ(f.file(), "full");
}

// ---------------------------------------------------------------------------
// Diagnostics

// A routine of the program asking for a count, as the phases do; line
// receives the place of its read statement.
void ask_count(io::Io& io, int& n, int& line) {
    line = __LINE__ + 1;
    read_list(io, kKey, n);
}

TEST(Diagnostic, NamesFailureUnitFileAndPlace) {
    {
        Table t("");
        int n = 0;
        int line = 0;
        Failure f = failure_of([&] { ask_count(t.io, n, line); });
        const std::string d = f.diagnostic();
        EXPECT_EQ(f.kind(), FailureKind::EndOfInput);
        EXPECT_NE(d.find(describe(FailureKind::EndOfInput)), std::string::npos) << d;
        EXPECT_NE(d.find("unit 5"), std::string::npos) << d;
        EXPECT_NE(d.find("console input"), std::string::npos) << d;
        EXPECT_NE(d.find("ask_count"), std::string::npos) << d;
        EXPECT_NE(d.find("units_test.cpp:" + std::to_string(line)), std::string::npos) << d;
        EXPECT_EQ(d.find('\n'), std::string::npos) << d;
    }
    {
        // A field holding a carriage return inside a line still gives one line.
        Table t;
        t.dir.put("KESTOBAN.QVN", "H+                  \r1\r\n");
        t.io.open_old(kDbf, "KESTOBAN.QVN", std::source_location::current());
        Text<20> name;
        double charge = 0.0;
        Failure f = failure_of([&] { read(t.io, kDbf, "(A20,F2.0)", name, charge); });
        const std::string d = f.diagnostic();
        EXPECT_EQ(f.kind(), FailureKind::MalformedField);
        EXPECT_NE(d.find(describe(FailureKind::MalformedField)), std::string::npos) << d;
        EXPECT_NE(d.find("unit 7"), std::string::npos) << d;
        EXPECT_NE(d.find("KESTOBAN.QVN"), std::string::npos) << d;
        EXPECT_EQ(d.find_first_of("\r\n"), std::string::npos) << d;
    }
    {
        Table t("3x\n");
        int n = 0;
        int line = 0;
        Failure f = failure_of([&] { ask_count(t.io, n, line); });
        EXPECT_EQ(f.kind(), FailureKind::MalformedValue);
        EXPECT_EQ(f.unit(), kKey);
        EXPECT_EQ(f.file(), "console input");
    }
}

}  // namespace
}  // namespace halmor
