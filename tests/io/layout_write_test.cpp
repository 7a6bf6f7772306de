// Layouts and the record writer: layout text parsed into edits, and items
// written through it into the lines of one record set. The expected lines are
// worked out by hand from the layout rules; the number fields in them are
// those of number_forms_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/crosscheck_cases.hpp"
#include "io/layout.hpp"
#include "io/record.hpp"
#include "io/io_support.hpp"
#include "support/text.hpp"

namespace {

using namespace halmor::io;
using namespace halmor::io::test;

struct WriteCase {
    std::string layout;
    std::vector<Value> items;
    std::vector<std::string> lines;
};

// right(s, w): a text in a field of w columns, blanks before it (the Aw
// output of a shorter value); pad(s, n): a text padded on the right to the
// length of its variable.
using halmor::test::pad;
using halmor::test::right;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::vector<WriteCase> write_cases() {
    const std::string cl = pad("Cl-", 20);  // a species name as the records hold it

    // A title line of 80 characters in 10 pieces of 8, and an empty one.
    const std::string title = "Geothermal well WK-24, separated water, sampled 12 May 1998";
    const std::string title80 = pad(title, 80);
    std::vector<Value> title_pieces;
    for (std::size_t i = 0; i < 80; i += 8) title_pieces.emplace_back(title80.substr(i, 8));
    for (int i = 0; i < 10; ++i) title_pieces.emplace_back(blanks(8));

    // Nine names through 7(A20,1X): seven on the first line, two on the next.
    const std::vector<std::string> names = {"Na+",   "K+",    "Ca++",     "Mg++",   "Cl-",
                                            "SO4--", "HCO3-", "SiO2(aq)", "H2S(aq)"};
    std::vector<Value> name_items(names.begin(), names.end());
    std::string seven = "  text  ";
    for (int i = 0; i < 7; ++i) seven += (i ? " " : "") + right(names[static_cast<std::size_t>(i)], 20);
    const std::string two = right(names[7], 20) + " " + right(names[8], 20);

    return {
        // Quoted text: a doubled quote stands for one; pieces are concatenated.
        {"('abc')", {}, {"abc"}},
        {"('don''t',1X,'stop')", {}, {"don't stop"}},
        {"(/,'< don''t fractionate>')", {}, {"", "< don't fractionate>"}},
        {"(/,' saq> <   name   ><   total moles   >','<  trial molality ><       gamma     >')",
         {},
         {"", " saq> <   name   ><   total moles   ><  trial molality ><       gamma     >"}},
        {"('a'/'b')", {}, {"a", "b"}},

        // Moves: blanks only where a later character is placed; T may go back
        // and overwrite.
        {"(3X,'a',2X,'b')", {}, {"   a  b"}},
        {"(T5,'x')", {}, {"    x"}},
        {"('abcdef',T3,'XY')", {}, {"abXYef"}},
        {"('abc',T2,'wxyz')", {}, {"awxyz"}},
        {"(5X,'x',T3,'y')", {}, {"  y  x"}},
        {"('abcdef',T2,2X,'Z')", {}, {"abcZef"}},
        {"('abcdefgh',T3,I2)", {7LL}, {"ab 7efgh"}},
        {"(A,T10,A)", {"ab", "c"}, {"ab       c"}},
        {"('a',5X)", {}, {"a"}},
        {"('a',T20)", {}, {"a"}},
        {"('a',5X,/,'b')", {}, {"a", "b"}},

        // A and Aw: the whole value; cut to w; right-aligned in w.
        {"(A)", {"ab  "}, {"ab  "}},
        {"(A)", {""}, {""}},
        {"(A3,A3,A6)", {"abcdef", "xyz", "ab"}, {"abcxyz    ab"}},
        {"(A12)", {cl}, {"Cl-         "}},

        // Iw, and repeat counts on codes and on groups, nested included.
        {"(I5,1X,I2,1X,I1)", {-1234LL, 99LL, 0LL}, {"-1234 99 0"}},
        {"(3I2)", {1LL, 2LL, 3LL}, {" 1 2 3"}},
        {"(2(A1,'-'))", {"a", "b"}, {"a-b-"}},
        {"('a',2(1X,2(I1)))", {1LL, 2LL, 3LL, 4LL}, {"a 12 34"}},
        {"(5X,11I5)",
         {0LL, 1LL, 0LL, 0LL, 70LL, 3LL, 0LL, 1LL, 0LL, 0LL, 0LL},
         {"         0    1    0    0   70    3    0    1    0    0    0"}},

        // A value code with no item left ends the write; text before it is
        // written, text after it is not. Text after the last value code is.
        {"('a=',I2,' b=',I2,' c')", {1LL}, {"a= 1 b="}},
        {"('a=',I2,' b=',I2,' c')", {}, {"a="}},
        {"(I2,' end')", {3LL}, {" 3 end"}},
        {"(1X,I2,1X,A8)", {5LL, cl}, {"  5 Cl-     "}},
        {"(8(1X,G9.3))",
         {1.0e-12, 7.0, 0.0, 1000.0},
         {" 0.100E-11  7.00      0.00     0.100E+04"}},
        // A species row: the second G19.12 has no item and adds nothing.
        {"(I5,1X,A12,2E19.12,2G19.12)",
         {3LL, cl, 0.0282, static_cast<double>(1.0e-4f), 1.0},
         {"    3 Cl-          0.282000000000E-01 0.999999974738E-04  1.00000000000    "}},
        // The mixing-file row: a long name cut to 12, a negative total
        // filling its 19 columns, and the mixer moles 0.0.
        {"(I5,1X,A12,2E19.12,2G19.12)",
         {31LL, pad("Al(OH)4-complex", 20), -1.23456789012345e-3, static_cast<double>(1.0e-7f), 1.0, 0.0},
         {"   31 Al(OH)4-comp-0.123456789012E-02 0.100000001169E-06  1.00000000000      0.00000000000    "}},

        // Run-file parameter lines (ph 7, tempc 25 and the defaults).
        {"(8(1X,G9.3))",
         {static_cast<double>(1.0e-12f), 7.0, 0.0, 0.0, 25.0, 0.0, 1.0e-21, 1.0},
         {" 0.100E-11  7.00      0.00      0.00      25.0      0.00     0.100E-20  1.00    "}},
        {"(1X,E9.3,4(1X,G9.4),1X,G13.8,2(1X,G9.4))",
         {static_cast<double>(1.0e-12f), 7.0, 500.0, 25.0, 0.0, 0.0, 0.0, 0.0},
         {" 0.100E-11 7.000     500.0     25.00     0.000     0.0000000     0.000     0.000    "}},
        {"(3(1X,G14.4))", {0.01, 1.0, 0.0}, {"     0.1000E-01      1.000          0.000    "}},
        {"(8(1X,G9.3))",
         {0.0, 0.0, 0.0, 90.0, 0.0, 0.0, 0.0, static_cast<double>(1.0e-20f)},
         {"  0.00      0.00      0.00      90.0      0.00      0.00      0.00     0.100E-19"}},

        // Items outlasting the layout restart it on a new line from its last
        // top-level group, repeat count included, or from its start.
        {"(I3)", {1LL, 2LL, 3LL}, {"  1", "  2", "  3"}},
        {"(2I3)", {1LL, 2LL, 3LL, 4LL, 5LL}, {"  1  2", "  3  4", "  5"}},
        {"('head',2(1X,I1),'|')", {1LL, 2LL, 3LL, 4LL, 5LL}, {"head 1 2|", " 3 4|", " 5"}},
        {"(2(I1),'|',2(I2))", {1LL, 2LL, 3LL, 4LL, 5LL, 6LL, 7LL}, {"12| 3 4", " 5 6", " 7"}},
        {"('a',2(1X,2(I1)))", {1LL, 2LL, 3LL, 4LL, 5LL, 6LL}, {"a 12 34", " 56"}},
        {"(/,2X,'text',2X,7(A20,1X))", name_items, {"", seven, two}},
        {"(10A8)", title_pieces, {title80, blanks(80)}},

        // Slashes: every write ends its last line, even an empty one.
        {"(/)", {}, {"", ""}},
        {"(/,/,5X,'text',/)", {}, {"", "", "     text", ""}},
        {"(/,30X,A,/,/)", {"abcdefghijklmno"}, {"", blanks(30) + "abcdefghijklmno", "", ""}},
    };
}

TEST(RecordWriter, WritesTheTableOfLayouts) {
    // One vector of lines serves every case, as it serves every statement of
    // a run: nothing of an earlier record set may show in a later one.
    std::vector<std::string> lines;
    for (const WriteCase& c : write_cases()) {
        write_values(c.layout, c.items, lines);
        EXPECT_EQ(lines, c.lines) << c.layout << " with " << c.items.size() << " items";
    }
}

// An item its edit cannot take, or items that outlast a layout whose restart
// takes none, are faults of the program; layouts written in the program are
// refused when it is compiled (tests/build), these only reach the writer
// through run-time lists.
TEST(RecordWriter, FaultsOfTheProgramAreFailures) {
    struct Bad {
        std::string layout;
        std::vector<Value> items;
    };
    const Bad cases[] = {
        {"(I5)", {1.5}},                  // a real to an integer field
        {"(F5.2)", {1LL}},                // an integer to a real field
        {"(E9.3)", {std::string("x")}},   // a text to a real field
        {"(A)", {2.0}},                   // a number to a text field
        {"('text')", {1LL}},              // items but no data edit
        {"(I2,2(1X,'x'))", {1LL, 2LL}},   // the restart takes no item
    };
    std::vector<std::string> lines;
    for (const Bad& c : cases) {
        try {
            write_values(c.layout, c.items, lines);
            ADD_FAILURE() << c.layout << ": written";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), FailureKind::Fault) << c.layout;
        }
    }
}

// The walk alone, against a context that records what it is told: control
// edits as they come, one data edit per item, the restart from the last
// top-level group with its repeat count, and the end at an unfilled data edit.
struct Recording {
    std::string log;
    void literal(std::string_view raw) { log += "'" + std::string(raw) + "' "; }
    void skip(int n) { log += std::to_string(n) + "X "; }
    void tab(int c) { log += "T" + std::to_string(c) + " "; }
    void slash() { log += "/ "; }
    void fault(const char* why) { log += std::string("fault: ") + why; }
    void take(const DataEdit& e) {
        log += std::string(1, "'XT/()AIFEG"[static_cast<int>(e.code)]) + std::to_string(e.width);
        if (e.code >= Code::F) log += "." + std::to_string(e.digits);
        log += " ";
    }
};

TEST(Walker, HandsOutOneDataEditPerItem) {
    const Layout l = layout_of("(1X,2(I2,'it''s'),T5,/,2E9.3,2(A,2(F5.1)))");
    struct Case {
        int items;
        std::string log;
    };
    const Case cases[] = {
        {0, "1X "},
        {1, "1X I2 'it''s' "},
        {4, "1X I2 'it''s' I2 'it''s' T5 / E9.3 E9.3 "},
        {7, "1X I2 'it''s' I2 'it''s' T5 / E9.3 E9.3 A0 F5.1 F5.1 "},
        // The items outlast the layout: a new record, and 2(A,2(F5.1)) again.
        {11, "1X I2 'it''s' I2 'it''s' T5 / E9.3 E9.3 A0 F5.1 F5.1 A0 F5.1 F5.1 / A0 "},
    };
    for (const Case& c : cases) {
        Walker w(l);
        Recording r;
        for (int k = 0; k < c.items; ++k) r.take(w.next(r));
        w.finish(r);
        EXPECT_EQ(r.log, c.log) << c.items << " items";
    }
    // Tokens: 1X, 2(, I2, 'it''s', ), T5, /, 2E9.3, then the Open of 2(A,2(F5.1)).
    EXPECT_EQ(l.reversion, 8);
    EXPECT_EQ(layout_of("(I5,1X,A12)").reversion, 0);  // no group: the start
    EXPECT_FALSE(layout_of("(/,'text')").restart_has_data);

    // A restart without a data edit is a fault, not lines for ever.
    const Layout none = layout_of("(I2,2(1X,'x'))");
    Walker w(none);
    Recording r;
    r.take(w.next(r));
    w.next(r);
    EXPECT_EQ(r.log, "I2 1X 'x' 1X 'x' fault: items outlast a layout whose restart holds no data edit");
}

TEST(Layout, RejectsMalformedText) {
    const std::string cases[] = {
        "I5",       "(I5",    "(I5))",  "(Q5)",  "(I5 F5.2)", "('abc)", "(F5)",
        "(E9.0)",   "(G9.0)", "(I0)",   "(A0)",  "(T0)",      "(3'ab')", "(2T5)",
        "(I5,,I2)", "(F5.)",  "(,I5)",  "",      "(1(2(3(4(I1)))))",
    };
    for (const std::string& text : cases) {
        Layout l;
        EXPECT_NE(parse_layout(text, l), nullptr) << text;
    }
}

}  // namespace

namespace halmor::test {

// The write table, for the Fortran cross-check.
std::vector<CrossCase> layout_write_crosscheck_cases() {
    std::vector<CrossCase> out;
    for (WriteCase& c : write_cases()) out.emplace_back(c.layout, c.items, c.lines);
    return out;
}

}  // namespace halmor::test
