// Cells and dialects as laboratories and spreadsheets write them: numbers
// with a decimal point or comma, detection limits and values not analysed,
// the below-detection rule, the separator and the encoding of a table, and
// the warnings about unlikely values.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "batch/lab_cells.hpp"

namespace halmor::test {
namespace {

using batch::AmountCell;
using batch::BelowDetectionRule;
using batch::CellKind;
using batch::Dialect;

// Yields the error message held by a reader's result, or an empty string when the reader returned
// its value, so each test below treats an empty message as success.
std::string error_of(const auto& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }

// read_number takes the table separator because a decimal comma is read as a decimal point only
// where commas do not separate the cells; with ',' the same cell becomes an error that names the
// fix.
TEST(LabCells, Numbers) {
    struct Case {
        std::string cell;
        char separator;
        std::optional<double> value;  // none: blank, or an error when `says` is given
        std::vector<std::string> says;
    };
    // Each case gives a cell, its separator, and either the expected value or the fragments the
    // error must contain; "1e999" overflows a double and is refused as out of range rather than
    // read as infinity.
    const std::vector<Case> cases{
        {"8.65", ',', 8.65, {}},
        {" -3 ", ',', -3.0, {}},  // a temperature may be below zero
        {"1e1", ';', 10.0, {}},
        // A decimal comma where commas do not separate the cells.
        {"0,05", ';', 0.05, {}},
        {"0,05", '\t', 0.05, {}},
        {"1,5e-3", ';', 0.0015, {}},
        {"-2,5", ';', -2.5, {}},
        // Blank and not analysed: nothing.
        {"", ',', std::nullopt, {}},
        {"  ", ';', std::nullopt, {}},
        {"n.a.", ',', std::nullopt, {}},
        {"-", ';', std::nullopt, {}},
        // In a comma table a decimal comma is named, with the fix.
        {"0,05", ',', std::nullopt, {"\"0,05\"", "decimal comma", "0.05", "semicolons"}},
        {"1.234,5", ';', std::nullopt, {"\"1.234,5\" is not a number"}},
        {"1,2,3", ';', std::nullopt, {"not a number"}},
        {"a,b", ',', std::nullopt, {"\"a,b\" is not a number"}},
        {"12a", ',', std::nullopt, {"not a number"}},
        {"+5", ',', std::nullopt, {"not a number"}},
        {"1e999", ',', std::nullopt, {"outside the range"}},
        {"inf", ',', std::nullopt, {"not a finite number"}},
        {"<0.01", ',', std::nullopt, {"not a number"}},
    };
    for (const Case& c : cases) {
        // The trace names the cell and its separator, so a failure points to its case even though
        // all cases share one loop.
        SCOPED_TRACE(c.cell + " with " + std::string(batch::separator_name(c.separator)));
        const auto got = batch::read_number(c.cell, c.separator);
        const std::string why = error_of(got);
        // For an error case only the message is checked: every listed fragment must appear
        // somewhere in it, in any order, and the value is not examined.
        if (!c.says.empty()) {
            for (const std::string& s : c.says) EXPECT_NE(why.find(s), std::string::npos) << why;
            continue;
        }
        // ASSERT returns from the whole test on failure, so the cases after an unexpected error
        // are not run.
        ASSERT_EQ(why, "");
        // An empty optional is expected for blank and not-analysed cells, which are not errors.
        EXPECT_EQ(std::get<std::optional<double>>(got), c.value);
    }
}

// read_amount sorts a cell into a value, a value below detection with or without its limit, or a
// value not analysed; negative amounts and malformed limits are errors.
TEST(LabCells, AmountsDetectionLimitsAndValuesNotAnalysed) {
    struct Case {
        std::string cell;
        char separator;
        CellKind kind;
        double value;
        std::optional<double> limit;
        std::string says;  // an error saying this; "" for none
    };
    // Below-detection and not-analysed cells carry a value of 0 here; the written detection limit
    // is kept apart in `limit`, and the below-detection rule later decides what value it yields.
    const std::vector<Case> cases{
        {"0.05", ',', CellKind::Value, 0.05, {}, ""},
        {"0", ',', CellKind::Value, 0.0, {}, ""},
        {"0,5", ';', CellKind::Value, 0.5, {}, ""},
        // Below detection, with its limit when written.
        {"<0.01", ',', CellKind::BelowDetection, 0.0, 0.01, ""},
        {"< 0.01", ',', CellKind::BelowDetection, 0.0, 0.01, ""},
        {"<0,01", ';', CellKind::BelowDetection, 0.0, 0.01, ""},
        {"<DL", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"< dl", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"n.d.", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"ND", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"nd", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"bdl", ',', CellKind::BelowDetection, 0.0, {}, ""},
        {"B.D.L.", ',', CellKind::BelowDetection, 0.0, {}, ""},
        // Not analysed.
        {"", ',', CellKind::NotAnalysed, 0.0, {}, ""},
        {" - ", ',', CellKind::NotAnalysed, 0.0, {}, ""},
        {"n.a.", ',', CellKind::NotAnalysed, 0.0, {}, ""},
        {"NA", ',', CellKind::NotAnalysed, 0.0, {}, ""},
        {"n/a", ',', CellKind::NotAnalysed, 0.0, {}, ""},
        // Errors.
        {"-0.05", ',', CellKind::Value, 0.0, {}, "\"-0.05\" is negative"},
        {"-0,05", ';', CellKind::Value, 0.0, {}, "negative"},
        {"<", ',', CellKind::Value, 0.0, {}, "no detection limit"},
        {"<0", ',', CellKind::Value, 0.0, {}, "above zero"},
        {"<-1", ',', CellKind::Value, 0.0, {}, "above zero"},
        {"<x", ',', CellKind::Value, 0.0, {}, "\"x\" is not a number"},
        {"<0,01", ',', CellKind::Value, 0.0, {}, "decimal comma"},
        {"0.05 mg", ',', CellKind::Value, 0.0, {}, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto got = batch::read_amount(c.cell, c.separator);
        const std::string why = error_of(got);
        if (!c.says.empty()) {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            continue;
        }
        ASSERT_EQ(why, "");
        const AmountCell& a = std::get<AmountCell>(got);
        EXPECT_EQ(a.kind, c.kind);
        // Values are compared exactly, so "0,5" with ';' must give the same double as 0.5.
        EXPECT_EQ(a.value, c.value);
        EXPECT_EQ(a.limit, c.limit);
    }
    // A negative zero is no negative amount: it is typed as written.
    const auto zero = batch::read_amount("-0", ',');
    // The alternative is checked first so that the std::get below cannot throw bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<AmountCell>(zero));
    EXPECT_TRUE(std::signbit(std::get<AmountCell>(zero).value));
}

// With a limit of 0.01 the three rules give 0, 0.005 (half) and 0.01 (the limit itself); a cell
// with no written limit gives 0 under every rule.
TEST(LabCells, TheBelowDetectionRule) {
    const AmountCell with_limit = std::get<AmountCell>(batch::read_amount("<0.01", ','));
    const AmountCell without = std::get<AmountCell>(batch::read_amount("n.d.", ','));
    EXPECT_EQ(batch::below_detection_value(with_limit, BelowDetectionRule::Zero), 0.0);
    EXPECT_EQ(batch::below_detection_value(with_limit, BelowDetectionRule::Half), 0.005);
    EXPECT_EQ(batch::below_detection_value(with_limit, BelowDetectionRule::Limit), 0.01);
    // The name from each entry of the rule table is streamed on failure to identify the rule.
    for (const auto& [name, rule] : batch::kBelowDetectionRules)
        EXPECT_EQ(batch::below_detection_value(without, rule), 0.0) << name;
}

// encoding_of looks at the leading bytes: a UTF-8 byte-order mark, plain ASCII, multibyte UTF-8
// and empty input are all UTF-8; a UTF-16 mark in either byte order is UTF-16; NUL bytes without a
// mark are reported as NulBytes.
TEST(LabCells, Encodings) {
    using batch::Encoding;
    // Strings with embedded NULs are built with an explicit length, since a literal passed as a C
    // string would end at the first NUL.
    const std::vector<std::pair<std::string, Encoding>> cases{
        {"sample,unit\n", Encoding::Utf8},
        {"\xEF\xBB\xBFsample;unit\n", Encoding::Utf8},
        {"Na (\xC2\xB5g/kg)", Encoding::Utf8},
        {"", Encoding::Utf8},
        {std::string("\xFF\xFEs\0a\0", 6), Encoding::Utf16},
        {std::string("\xFE\xFF\0s\0a", 6), Encoding::Utf16},
        {std::string("s\0a\0m\0", 6), Encoding::NulBytes},
        {std::string("\0s\0a", 4), Encoding::NulBytes},
    };
    // The size is streamed instead of the bytes, which may not print.
    for (const auto& [bytes, e] : cases) EXPECT_EQ(batch::encoding_of(bytes), e) << bytes.size();
    // Both refused encodings get one message that names UTF-16 and asks for a UTF-8 CSV.
    for (Encoding e : {Encoding::Utf16, Encoding::NulBytes}) {
        const std::string why = batch::refusal(e);
        EXPECT_NE(why.find("UTF-16"), std::string::npos) << why;
        EXPECT_NE(why.find("save it as CSV in UTF-8"), std::string::npos) << why;
    }
}

// detect_dialect reads the start of a table; an empty optional means more bytes are needed,
// because the first line, quoted newlines included, must be complete unless at_end says the input
// has ended.
TEST(LabCells, TheSeparatorFromTheFirstLine) {
    struct Case {
        std::string start;
        bool at_end;
        char forced;
        std::optional<Dialect> dialect;  // none: more bytes needed, or an error when `says` is given
        std::string says;
    };
    // header_offset is the number of bytes before the header line: 3 for a UTF-8 mark, 6 for
    // "sep=;\n", 9 for "\"sep=;\"\r\n" or for the mark plus "sep=,\n", and 5 for "sep=;" at the
    // end of input.
    const auto d = [](char sep, std::size_t offset, bool line) { return Dialect{sep, offset, line}; };
    const std::vector<Case> cases{
        {"sample,unit,Na\nx;y;z;w\n", false, 0, d(',', 0, false), ""},
        {"sample;unit;Na\r\nx,1,2\r\n", false, 0, d(';', 0, false), ""},
        {"sample\tunit\tNa\n", false, 0, d('\t', 0, false), ""},
        {"\xEF\xBB\xBFsample;unit\n", false, 0, d(';', 3, false), ""},
        // Separators inside quotes do not count.
        {"\"alkalinity (mg/L; as CaCO3)\",Na\n", false, 0, d(',', 0, false), ""},
        {"sample;\"Na, K, Ca\";unit\n", false, 0, d(';', 0, false), ""},
        {"sample;\"two\nlines\";unit\n", false, 0, d(';', 0, false), ""},
        // Ties go to the comma, then the semicolon; one column is comma-separated.
        {"a,b;c\n", false, 0, d(',', 0, false), ""},
        {"a;b\tc\n", false, 0, d(';', 0, false), ""},
        {"sample\n", false, 0, d(',', 0, false), ""},
        // An Excel "sep=" line gives the separator and is skipped.
        {"sep=;\nsample,unit,x\n", false, 0, d(';', 6, true), ""},
        {"\"sep=;\"\r\nsample;unit\r\n", false, 0, d(';', 9, true), ""},
        {"SEP=\t\nsample\tunit\n", false, 0, d('\t', 6, true), ""},
        {"\xEF\xBB\xBFsep=,\nsample;unit\n", false, 0, d(',', 9, true), ""},
        {"sep=|\nsample|unit\n", false, 0, std::nullopt, "\"|\""},
        // A separator forced by the command line; a "sep=" line is still skipped.
        {"sample;unit\n", false, ',', d(',', 0, false), ""},
        {"sep=;\nsample,unit\n", false, ',', d(',', 6, true), ""},
        // The first line must be whole, unless it is the whole table.
        {"sample;unit", false, 0, std::nullopt, ""},
        {"sample;unit", true, 0, d(';', 0, false), ""},
        {"sample;\"unit\nx", false, 0, std::nullopt, ""},
        {"sep=;\r", false, 0, std::nullopt, ""},
        {"sep=;", true, 0, d(';', 5, true), ""},
        {"", true, 0, d(',', 0, false), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto got = batch::detect_dialect(c.start, c.at_end, c.forced);
        const std::string why = error_of(got);
        if (!c.says.empty()) {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            continue;
        }
        ASSERT_EQ(why, "");
        const std::optional<Dialect>& g = std::get<std::optional<Dialect>>(got);
        // Presence is compared first so that g and c.dialect are dereferenced only when both hold
        // a value.
        ASSERT_EQ(g.has_value(), c.dialect.has_value());
        if (!g) continue;
        EXPECT_EQ(g->separator, c.dialect->separator);
        EXPECT_EQ(g->header_offset, c.dialect->header_offset);
        EXPECT_EQ(g->separator_line, c.dialect->separator_line);
    }
}

// separator_of accepts ',', ';', a tab character, or "tab" in any case; any other text, including
// "|" and an empty string, gives no separator.
TEST(LabCells, SeparatorOptions) {
    EXPECT_EQ(batch::separator_of(","), ',');
    EXPECT_EQ(batch::separator_of(";"), ';');
    EXPECT_EQ(batch::separator_of("tab"), '\t');
    EXPECT_EQ(batch::separator_of("TAB"), '\t');
    EXPECT_EQ(batch::separator_of("\t"), '\t');
    for (const char* no : {"|", "", ",;", "comma"}) EXPECT_FALSE(batch::separator_of(no).has_value()) << no;
}

// implausible returns one warning per value outside pH 0..14, 0..374 deg. C or density 0.9..1.5,
// with the bounds themselves accepted and an absent value not checked.
TEST(LabCells, UnlikelyValuesAreWarnedAbout) {
    struct Case {
        std::optional<double> ph, tempc, density;
        std::vector<std::string> says;  // one warning each
    };
    const std::vector<Case> cases{
        {7.0, 25.0, 1.0, {}},
        // The bounds themselves are plausible.
        {0.0, 0.0, 0.9, {}},
        {14.0, 374.0, 1.5, {}},
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {15.3, 25.0, std::nullopt, {"pH 15.3"}},
        {-0.5, 25.0, std::nullopt, {"pH -0.5"}},
        {7.0, 420.0, std::nullopt, {"420 deg. C is above 374"}},
        {7.0, -1.0, std::nullopt, {"-1 deg. C is below 0"}},
        {7.0, 25.0, 1.6, {"density 1.6"}},
        {7.0, 25.0, 0.85, {"density 0.85"}},
        {15.0, 400.0, 2.0, {"pH 15", "400 deg. C", "density 2"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> got = batch::implausible(c.ph, c.tempc, c.density);
        // The count is asserted first so that c.says[k] stays in range in the loop below.
        ASSERT_EQ(got.size(), c.says.size());
        // Warnings must come in the order pH, temperature, density, each matched by substring.
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NE(got[k].find(c.says[k]), std::string::npos) << got[k];
    }
}

}  // namespace
}  // namespace halmor::test
