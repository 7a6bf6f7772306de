// Reads of lines into variables: through a layout, and free-form answers.
// Expected values follow the reading rules by hand; the tricky rows were
// confirmed with the formatted and list-directed reads of gfortran.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "io/layout.hpp"
#include "io/record.hpp"
#include "io/io_support.hpp"

namespace halmor::io {
namespace {

using test::layout_of;
using test::Lines;
using test::read_free;
using test::read_through;

// Same value, and for zeros the same sign.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

std::string show(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "[" + l + "]";
    return s;
}

// ---------------------------------------------------------------------------
// Reads through a layout

// The type of each expected value decides the variable: int for I, double for
// F/E/G, a string for A (a text variable of the string's length).
using Val = std::variant<int, double, std::string>;

// Variables for a read: filled with marks so an untouched one shows.
struct Vars {
    explicit Vars(const std::vector<Val>& shape) : ints(shape.size(), -999), reals(shape.size(), -999.0) {
        texts.resize(shape.size());
        for (std::size_t k = 0; k < shape.size(); ++k) {
            if (std::holds_alternative<int>(shape[k])) {
                targets.add(ints[k]);
            } else if (std::holds_alternative<double>(shape[k])) {
                targets.add(reals[k]);
            } else {
                texts[k].assign(std::get<std::string>(shape[k]).size(), '?');
                targets.add(std::span<char>(texts[k].data(), texts[k].size()));
            }
        }
    }
    Val got(std::size_t k, const Val& shape) const {
        if (std::holds_alternative<int>(shape)) return ints[k];
        if (std::holds_alternative<double>(shape)) return reals[k];
        return texts[k];
    }
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
    Targets targets;
};

struct LayoutRead {
    const char* layout;
    std::vector<std::string> lines;
    std::vector<Val> want;
    std::size_t taken;  // lines the read consumes
};

const std::string kPieces1 = "AAAAAAAABBBBBBBBCCCCCCCCDDDDDDDDEEEEEEEEFFFFFFFFGGGGGGGGHHHHHHHHIIIIIIIIJJJJJJJJ";
const std::string kPieces2 = "kkkkkkkkllllllllmmmmmmmmnnnnnnnnooooooooppppppppqqqqqqqqrrrrrrrrsssssssstttttttt";

std::vector<Val> twenty_pieces() {
    std::vector<Val> v;
    for (const std::string* line : {&kPieces1, &kPieces2})
        for (std::size_t k = 0; k < 10; ++k) v.emplace_back(line->substr(8 * k, 8));
    return v;
}

TEST(LayoutRead, Table) {
    const std::vector<LayoutRead> cases = {
        // Whole lines: the rest of the line is skipped, the next read starts on a fresh one.
        {"(A8)", {"H+      extra", "next"}, {std::string("H+      ")}, 1},
        // Short lines count as padded with blanks.
        {"(A8)", {"H+"}, {std::string("H+      ")}, 1},
        {"(A8)", {""}, {std::string("        ")}, 1},
        {"(A20,F2.0,T40,F8.5)", {"Cl-"}, {std::string("Cl-                 "), 0.0, 0.0}, 1},
        {"(T40,F8.5)", {"H+"}, {0.0}, 1},
        // The catalogue line: name, charge, weight at columns 40-47.
        {"(A20,F2.0,T40,F8.5)",
         {"SO4--               " "-2" " 4.00   -5   3   " "96.0616 " "extra"},
         {std::string("SO4--               "), -2.0, 96.0616},
         1},
        {"(A20,F2.0,T40,F8.5)",
         {"H+                  " " 1" " 9.00   -5   1   " "      12"},
         {std::string("H+                  "), 1.0, 0.00012},
         1},
        // Implied decimals when a real field has no point; a point overrides them.
        {"(F4.2)", {"  25"}, {0.25}, 1},
        {"(F4.2)", {"2.5 "}, {2.5}, 1},
        {"(F8.5)", {"      12"}, {0.00012}, 1},
        {"(F8.4)", {"180153"}, {18.0153}, 1},
        {"(F6.3)", {" 1000"}, {1.0}, 1},
        {"(F2.0)", {"-2"}, {-2.0}, 1},
        {"(F2.0)", {" 1"}, {1.0}, 1},
        // Blanks inside numeric fields are ignored; an all-blank field is zero.
        {"(F10.3)", {"1 2 5"}, {0.125}, 1},
        {"(F8.2)", {"  -1 2 5"}, {-1.25}, 1},
        {"(I3)", {"1 2"}, {12}, 1},
        {"(I5)", {"  -12"}, {-12}, 1},
        {"(I2)", {"+7"}, {7}, 1},
        {"(F6.3,I2)", {"      "}, {0.0, 0}, 1},
        // Exponents with E or D (either case), or a sign alone; the implied
        // decimals apply to the mantissa.
        {"(F10.3)", {"1.5E2"}, {150.0}, 1},
        {"(F10.3)", {"1.5D2"}, {150.0}, 1},
        {"(F10.3)", {"1.5d-2"}, {0.015}, 1},
        {"(F10.3)", {"1.5+2"}, {150.0}, 1},
        {"(F10.3)", {"15E2"}, {1.5}, 1},
        {"(F8.2)", {"1.5e 2"}, {150.0}, 1},
        {"(F6.2)", {"-.5e1"}, {-5.0}, 1},
        {"(E10.3)", {"15"}, {0.015}, 1},
        {"(E10.3)", {"-0.250E+01"}, {-2.5}, 1},
        {"(G9.3)", {" 25.0    "}, {25.0}, 1},
        // The first column only: an empty line or a blank column is 0, "12" gives 1.
        {"(I1)", {"12"}, {1}, 1},
        {"(I1)", {""}, {0}, 1},
        {"(I1)", {" 5"}, {0}, 1},
        {"(A1)", {"yes"}, {std::string("y")}, 1},
        {"(A1)", {""}, {std::string(" ")}, 1},
        // Aw: a field at least as long as the variable gives its rightmost
        // characters; a shorter one is filled with blanks on the right.
        {"(A10)", {"ABCDEFGHIJ"}, {std::string("CDEFGHIJ")}, 1},
        {"(A4)", {"ABCDEFGH"}, {std::string("ABCD    ")}, 1},
        {"(A8)", {"ABCDEFGHIJ"}, {std::string("ABCDEFGH")}, 1},
        {"(A)", {"ABCDEFGHIJ"}, {std::string("ABCDE")}, 1},
        // Positioning by X and T, T also backwards.
        {"(2X,I2)", {"1234"}, {34}, 1},
        {"(T5,A2,T1,A2)", {"abcdefgh"}, {std::string("f"), std::string("ab      ")}, 1},
        {"(A2,3X,A3)", {"abcdefgh"}, {std::string("ab"), std::string("fgh")}, 1},
        // A slash goes on to the next line, also after the last variable is read.
        {"(I2,/,I2)", {" 1", " 2", "next"}, {1, 2}, 2},
        {"(I2,/,I2)", {" 1", " 2", "next"}, {1}, 2},
        {"(/,A3)", {"skip", "abc"}, {std::string("abc")}, 2},
        // Reversion: from the last top-level group (or the start) on a new line.
        {"(10A8)", {kPieces1, kPieces2, "next"}, twenty_pieces(), 2},
        {"(I3,(2I2))", {"  1 2 3", "4 5 ", "next"}, {1, 2, 3, 4, 5}, 2},
        {"(A1)", {"a", "b", "c"}, {std::string("a"), std::string("b")}, 2},
        // No variables: one line is taken all the same.
        {"(A1)", {"a", "b"}, {}, 1},
    };
    for (const LayoutRead& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + show(c.lines));
        const Layout layout = layout_of(c.layout);
        Vars v(c.want);
        Lines src(c.lines);
        EXPECT_EQ(read_through(layout, v.targets, src).status, ReadStatus::Done);
        EXPECT_EQ(src.taken(), c.taken);
        for (std::size_t k = 0; k < c.want.size(); ++k) {
            Val got = v.got(k, c.want[k]);
            if (const double* d = std::get_if<double>(&c.want[k]))
                EXPECT_TRUE(same(std::get<double>(got), *d)) << "variable " << k << ": " << std::get<double>(got);
            else
                EXPECT_EQ(got, c.want[k]) << "variable " << k;
        }
    }
}

// The columns a field of a one-line read takes: after X and T moves and
// through repeated groups; none for a plain A or a field after a slash.
TEST(LayoutRead, FieldColumns) {
    const struct {
        const char* layout;
        int item;
        int first;
        int last;
    } cases[] = {
        {"(A20,F2.0,T40,F8.5)", 0, 1, 20},
        {"(A20,F2.0,T40,F8.5)", 1, 21, 22},
        {"(A20,F2.0,T40,F8.5)", 2, 40, 47},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 1, 22, 29},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 2, 30, 31},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 3, 33, 38},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 6, 47, 48},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 15, 81, 86},
        {"(A20,1X,F8.4,I2,1X,7(F6.3,I2))", 16, 87, 88},
        {"(T10,I3,T2,I3)", 1, 2, 4},
        {"(A,I2)", 0, 0, 0},
        {"(I2,/,I2)", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " item " + std::to_string(c.item));
        const Columns got = field_columns(layout_of(c.layout), c.item);
        EXPECT_EQ(got.first, c.first);
        EXPECT_EQ(got.last, c.last);
    }
}

TEST(LayoutRead, MalformedCharacterInNumericField) {
    struct Bad {
        const char* layout;
        std::string line;
        std::vector<Val> shape;
    };
    const std::vector<Bad> cases = {
        {"(I1)", "x", {0}},
        {"(I2)", "1.", {0}},
        {"(I2)", "- ", {0}},
        {"(I3)", "1e2", {0}},
        {"(I11)", " 2147483648", {0}},
        {"(F8.5)", "1.2.3", {0.0}},
        {"(F6.2)", "12a", {0.0}},
        {"(F6.2)", "1.5E+", {0.0}},
        // Out of the range of a double (our choice: not infinity).
        {"(F6.1)", "1e999", {0.0}},
        // A bad character in a later field, after a good one.
        {"(A20,F2.0,T40,F8.5)",
         "Na+                 " " 1" " 4.00   -5   1   " "22.9x977",
         {std::string(20, ' '), 0.0, 0.0}},
        {"(A20,F2.0,T40,F8.5)",
         "Na+                 " "+x" " 4.00   -5   1   " "22.98977",
         {std::string(20, ' '), 0.0, 0.0}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " [" + c.line + "]");
        const Layout layout = layout_of(c.layout);
        Vars v(c.shape);
        Lines src({c.line});
        const test::ReadOutcome r = read_through(layout, v.targets, src);
        EXPECT_EQ(r.status, ReadStatus::Bad);
        EXPECT_NE(r.trouble.find("in column"), std::string::npos) << r.trouble;
    }
}

TEST(LayoutRead, EndOfInput) {
    struct End {
        const char* layout;
        std::vector<std::string> lines;
        std::vector<Val> shape;
    };
    const std::vector<End> cases = {
        {"(A8)", {}, {std::string(8, ' ')}},
        {"(I2,/,I2)", {" 1"}, {0, 0}},
        {"(I2,/,I2)", {" 1"}, {0}},
        {"(10A8)", {kPieces1}, twenty_pieces()},
    };
    for (const End& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + show(c.lines));
        const Layout layout = layout_of(c.layout);
        Vars v(c.shape);
        Lines src(c.lines);
        EXPECT_EQ(read_through(layout, v.targets, src).status, ReadStatus::End);
    }
}

// More variables than a layout can ever fill is a fault of the program, not
// an end of input once the lines run out.
TEST(LayoutRead, RestartWithoutValueEditIsAFaultOfTheProgram) {
    for (const char* text : {"(2X)", "(I2,(/))", "(I2,2X,(1X))"}) {
        SCOPED_TRACE(text);
        const Layout layout = layout_of(text);
        int a = 0;
        int b = 0;
        Targets t;
        t.add(a).add(b);
        Lines src({" 1", " 2", " 3"});
        EXPECT_THROW(read_through(layout, t, src), Failure);
    }
}

// ---------------------------------------------------------------------------
// Free-form answers

// Variables of a free-form read: kinds 'r' (real) and 'i' (integer); the
// variable k starts at -(k+1), so a variable left as it was shows.
struct ListVars {
    explicit ListVars(std::string_view kinds) : kinds_(kinds), ints(kinds.size()), reals(kinds.size()) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            ints[k] = -static_cast<int>(k + 1);
            reals[k] = -static_cast<double>(k + 1);
            if (kinds[k] == 'i')
                targets.add(ints[k]);
            else
                targets.add(reals[k]);
        }
    }
    double got(std::size_t k) const { return kinds_[k] == 'i' ? ints[k] : reals[k]; }

    std::string_view kinds_;
    std::vector<int> ints;
    std::vector<double> reals;
    Targets targets;
};

struct FreeRead {
    const char* kinds;
    std::vector<std::string> lines;
    std::vector<double> want;
    std::size_t taken;
};

TEST(FreeFormRead, Table) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<FreeRead> cases = {
        // Blanks, commas, tabs and line ends separate.
        {"rrr", {"1 2 3"}, {1, 2, 3}, 1},
        {"rrr", {"  1 , 2,3  "}, {1, 2, 3}, 1},
        {"rrr", {"1\t2\t3"}, {1, 2, 3}, 1},
        {"rrr", {"1", "2", "3"}, {1, 2, 3}, 3},
        {"rrr", {"1,2,", "3"}, {1, 2, 3}, 2},
        // An empty line does not end the answer.
        {"rrr", {"5", "", "6 7", "next"}, {5, 6, 7}, 3},
        // A slash ends it; the variables not reached keep their values.
        {"rrr", {"5 /", "next"}, {5, -2, -3}, 1},
        {"rrr", {"5/", "next"}, {5, -2, -3}, 1},
        {"rrr", {"5", "/ 7", "next"}, {5, -2, -3}, 2},
        {"rrr", {"/"}, {-1, -2, -3}, 1},
        {"rrr", {"1,/"}, {1, -2, -3}, 1},
        // Null values: between commas, or a comma before the first value.
        {"rrr", {"1,,3"}, {1, -2, 3}, 1},
        {"rrr", {"1 ,, 3"}, {1, -2, 3}, 1},
        {"rr", {",250"}, {-1, 250}, 1},
        {"r", {","}, {-1}, 1},
        {"rrr", {", ,", "5"}, {-1, -2, 5}, 2},
        // Repeats: r*value and r* (r null values).
        {"rrr", {"3*2.5"}, {2.5, 2.5, 2.5}, 1},
        {"rrr", {"2*5 7"}, {5, 5, 7}, 1},
        {"rrr", {"1*7,01*8 9"}, {7, 8, 9}, 1},
        {"rrr", {"2* 9"}, {-1, -2, 9}, 1},
        {"rrr", {"2*,9"}, {-1, -2, 9}, 1},
        {"rrr", {"3*", "next"}, {-1, -2, -3}, 1},
        {"rrr", {"5*1", "next"}, {1, 1, 1}, 1},
        // The rest of the last line read is skipped.
        {"rrr", {"1 2 3 4", "next"}, {1, 2, 3}, 1},
        {"r", {"1.5 ; a comment"}, {1.5}, 1},
        // Numbers in any ordinary form.
        {"rrr", {"1.5 -.5 1."}, {1.5, -0.5, 1.0}, 1},
        {"rrr", {"1e3,1E+3 1d-2"}, {1000, 1000, 0.01}, 1},
        {"rrr", {"+7 , 1.0D2,-0"}, {7, 100, -0.0}, 1},
        {"rrr", {"1.0+5 1.0-5 1.5d+02"}, {1.0e5, 1.0e-5, 150}, 1},
        {"rrr", {"0.1000000000000000055511151231257827 007.50 -0.000000"}, {0.1, 7.5, -0.0}, 1},
        // Below the smallest subnormal is zero; above half of it rounds to it.
        {"rrr", {"3e-324 2e-324 1e-400"}, {tiny, 0.0, 0.0}, 1},
        {"r", {"1.7976931348623157e308"}, {1.7976931348623157e308}, 1},
        // Integers, also between reals.
        {"i", {"42"}, {42}, 1},
        {"i", {"+3"}, {3}, 1},
        {"ii", {"2147483647 -2147483648"}, {2147483647.0, -2147483648.0}, 1},
        {"iri", {"3 2.5 4"}, {3, 2.5, 4}, 1},
        {"iri", {"2*", "5"}, {-1, -2, 5}, 2},
    };
    for (const FreeRead& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " " + show(c.lines));
        ListVars v(c.kinds);
        Lines src(c.lines);
        EXPECT_EQ(read_free(v.targets, src).status, ReadStatus::Done);
        EXPECT_EQ(src.taken(), c.taken);
        for (std::size_t k = 0; k < c.want.size(); ++k)
            EXPECT_TRUE(same(v.got(k), c.want[k])) << "variable " << k << ": " << v.got(k);
    }
}

// A comma directly between digits that would make one number with a point
// in its place is a decimal comma typed by habit: the reader names the first
// one among the values it took (or cut off by the comma) and its line.
TEST(FreeFormRead, DecimalCommaIsNamed) {
    const struct {
        const char* kinds;
        std::vector<std::string> lines;
        std::string comma;  // empty: none
    } cases[] = {
        {"rr", {"8,65"}, "8,65"},
        {"rr", {"8,65 250"}, "8,65"},
        {"rr", {"0,05 0,98"}, "0,05"},
        {"rrr", {"1,2,3"}, "1,2"},
        {"r", {"35,5"}, "35,5"},     // the 5 is not read: the comma cut it off
        {"rr", {"7 25,5"}, "25,5"},  // likewise
        {"i", {"3,2"}, "3,2"},
        {"rr", {"-1,5e3 2"}, "-1,5e3"},
        {"rr", {"", "7 12,5"}, "12,5"},
        // Not a decimal: a value with its point already, a blank or a second
        // comma beside the comma, a joined text that is no number, a repeat,
        // a comma beyond the values taken.
        {"rr", {"7.5,25"}, ""},
        {"rr", {"7, 25"}, ""},
        {"rr", {"7 ,25"}, ""},
        {"rrr", {"7,,25"}, ""},
        {"rr", {"1e3,5 2"}, ""},
        {"rr", {"2*8,5"}, ""},
        {"rr", {"7 25 lab 1,5"}, ""},
        {"rr", {"7 25", "1,5"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " " + show(c.lines));
        ListVars v(c.kinds);
        Lines src(c.lines);
        FreeFormReader r(src);
        get(r, v.targets);
        EXPECT_EQ(r.finish(), ReadStatus::Done);
        EXPECT_EQ(r.decimal_comma(), c.comma);
        EXPECT_EQ(r.decimal_comma_line(), c.comma.empty() ? "" : c.lines.back());
    }
}

TEST(FreeFormRead, Failures) {
    struct Bad {
        const char* kinds;
        std::vector<std::string> lines;
        std::optional<FailureKind> kind;  // none: the input ends first
    };
    const std::vector<Bad> cases = {
        {"r", {"3x"}, FailureKind::MalformedValue},
        {"r", {"1.2.3"}, FailureKind::MalformedValue},
        {"r", {"abc"}, FailureKind::MalformedValue},
        {"r", {"."}, FailureKind::MalformedValue},
        {"r", {"-"}, FailureKind::MalformedValue},
        {"r", {"1e"}, FailureKind::MalformedValue},
        {"r", {"1.5E+"}, FailureKind::MalformedValue},
        {"r", {"e5"}, FailureKind::MalformedValue},
        {"r", {"1.5x"}, FailureKind::MalformedValue},
        {"r", {"1.5'"}, FailureKind::MalformedValue},
        // Out of the range of a double (our choice: not infinity).
        {"r", {"1e999"}, FailureKind::MalformedValue},
        // A repeat count must be a positive integer.
        {"r", {"0*5"}, FailureKind::MalformedValue},
        {"r", {"-2*5"}, FailureKind::MalformedValue},
        {"r", {"*5"}, FailureKind::MalformedValue},
        {"r", {"1.5*7"}, FailureKind::MalformedValue},
        {"r", {"2*3x"}, FailureKind::MalformedValue},
        // An integer variable takes only [sign]digits that fit 32 bits.
        {"i", {"2.5"}, FailureKind::MalformedValue},
        {"i", {"1e3"}, FailureKind::MalformedValue},
        {"i", {"3x"}, FailureKind::MalformedValue},
        {"i", {"2147483648"}, FailureKind::MalformedValue},
        {"i", {"-2147483649"}, FailureKind::MalformedValue},
        {"i", {"99999999999999999999"}, FailureKind::MalformedValue},
        // A bad value after good ones, and on a continuation line.
        {"rrr", {"1 2 x"}, FailureKind::MalformedValue},
        {"rrr", {"1", "", "2 abc"}, FailureKind::MalformedValue},
        // End of input before every variable has a value.
        {"r", {}, std::nullopt},
        {"r", {""}, std::nullopt},
        {"rrr", {"1 2"}, std::nullopt},
        {"rrr", {",250"}, std::nullopt},
        {"rrr", {"1,"}, std::nullopt},
        {"rrr", {"2*"}, std::nullopt},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " " + show(c.lines));
        ListVars v(c.kinds);
        Lines src(c.lines);
        EXPECT_EQ(read_free(v.targets, src).status, c.kind ? ReadStatus::Bad : ReadStatus::End);
    }
}

// A mantissa longer than the reader keeps: the digits it drops still decide
// the rounding. The text is just above the midpoint between 1 and the next
// double, so it must round up, not to even.
TEST(FreeFormRead, VeryLongMantissaRoundsAsTheWholeText) {
    const std::string midpoint = "1.00000000000000011102230246251565404236316680908203125";
    const std::string text = midpoint + std::string(900, '0') + "1";
    double want = 0.0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), want).ec, std::errc());
    ASSERT_EQ(want, std::nextafter(1.0, 2.0));
    for (const std::string& typed : {text, text + "e0", "0." + std::string(50, '0') + text.substr(0, 1) +
                                                              text.substr(2) + "e51"}) {
        double v = 0.0;
        Targets t;
        t.add(v);
        Lines src({typed});
        ASSERT_EQ(read_free(t, src).status, ReadStatus::Done);
        EXPECT_EQ(v, want) << typed.size() << " characters";
    }
}

}  // namespace
}  // namespace halmor::io
