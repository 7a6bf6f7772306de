// Number forms: one field per row, the value written with Iw, Fw.d, Ew.d or
// Gw.d. The expected characters follow the layout rules by hand: the exact
// binary value rounded to the stated digits (exact ties to even), the leading
// 0 only where there is room, the exponent as E with sign and two digits or
// as sign and three digits, G in fixed form only when the rounded magnitude
// lies in [0.1, 10^d), asterisks when the form does not fit. The finite rows
// are also run through an independent Fortran compiler by
// fortran_crosscheck_test.cpp where one is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "io/crosscheck_cases.hpp"
#include "io/io_support.hpp"
#include "io/number_forms.hpp"
#include "io/text.hpp"
#include "support/text.hpp"

namespace {

using namespace halmor::io;
using namespace halmor::io::test;

// The defaults held as single-precision numbers are widened to double.
constexpr double widened(float f) { return static_cast<double>(f); }

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kMinusNaN = std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0);

struct FormCase {
    char code;  // 'F', 'E' or 'G'
    int w;
    int d;
    double v;
    std::string_view field;
};

// Every width the report and the run files use, with rounding carries,
// negatives, zero, tiny and huge values and overflow to asterisks.
const FormCase kRealCases[] = {
    // E9.3
    {'E', 9, 3, 1.0e-12, "0.100E-11"},
    {'E', 9, 3, 9.9996, "0.100E+02"},  // the carry moves the exponent
    {'E', 9, 3, 9.994, "0.999E+01"},
    {'E', 9, 3, -2.5, "-.250E+01"},  // the 0 dropped for the sign
    {'E', 9, 3, 0.0, "0.000E+00"},
    {'E', 9, 3, 0.00099996, "0.100E-02"},
    {'E', 9, 3, 1e-100, "0.100E-99"},
    {'E', 9, 3, 1e-101, "0.100-100"},  // three exponent digits, no letter
    {'E', 9, 3, -1e-101, "-.100-100"},
    {'E', 9, 3, 1e100, "0.100+101"},
    {'E', 9, 3, 1.7976931348623157e308, "0.180+309"},
    {'E', 9, 3, 4.9406564584124654e-324, "0.494-323"},  // the least subnormal
    // E8.3 and E10.3
    {'E', 8, 3, 2.5, ".250E+01"},
    {'E', 8, 3, -2.5, "********"},
    {'E', 10, 3, -2.5, "-0.250E+01"},
    // E10.4
    {'E', 10, 4, 12345.678, "0.1235E+05"},
    {'E', 10, 4, -12345.678, "-.1235E+05"},
    {'E', 10, 4, -0.99996, "-.1000E+01"},
    {'E', 10, 4, 0.0, "0.0000E+00"},
    // E10.5: no room for the 0; a negative value does not fit at all
    {'E', 10, 5, 3.14159265, ".31416E+01"},
    {'E', 10, 5, -3.14159265, "**********"},
    {'E', 10, 5, 0.0, ".00000E+00"},
    // E11.5
    {'E', 11, 5, 1e-5, "0.10000E-04"},
    {'E', 11, 5, -1e-5, "-.10000E-04"},
    {'E', 11, 5, 0.0, "0.00000E+00"},
    {'E', 11, 5, 999999.5, "0.10000E+07"},
    {'E', 11, 5, -999999.7, "-.10000E+07"},
    // E12.5
    {'E', 12, 5, 1e-100, " 0.10000E-99"},
    {'E', 12, 5, 1e100, " 0.10000+101"},
    {'E', 12, 5, -123.456, "-0.12346E+03"},
    {'E', 12, 5, 0.0, " 0.00000E+00"},
    {'E', 12, 5, -1e200, "-0.10000+201"},
    // E12.6
    {'E', 12, 6, 2.0 / 3.0, "0.666667E+00"},
    {'E', 12, 6, -2.0 / 3.0, "-.666667E+00"},
    {'E', 12, 6, 9999999.6, "0.100000E+08"},
    {'E', 12, 6, 0.0, "0.000000E+00"},
    // E14.8
    {'E', 14, 8, 3.141592653589793, "0.31415927E+01"},
    {'E', 14, 8, -3.141592653589793, "-.31415927E+01"},
    {'E', 14, 8, 0.999999996, "0.10000000E+01"},
    {'E', 14, 8, 0.0, "0.00000000E+00"},
    // E19.12: the twelve digits of the stored (widened) value
    {'E', 19, 12, widened(1.0e-12f), " 0.999999996004E-12"},
    {'E', 19, 12, widened(1.0e-4f), " 0.999999974738E-04"},
    {'E', 19, 12, -1.23456789012345e-3, "-0.123456789012E-02"},
    // 0.9999999999995 is stored just below the halfway point: no carry.
    {'E', 19, 12, 0.9999999999995, " 0.999999999999E+00"},
    {'E', 19, 12, 0.99999999999951, " 0.100000000000E+01"},
    {'E', 19, 12, 0.0, " 0.000000000000E+00"},
    {'E', 19, 12, -5e-310, "-0.500000000000-309"},
    // E9.2: 0.125 is an exact tie, rounded to even
    {'E', 9, 2, 0.125, " 0.12E+00"},

    // F5.2 and the exact binary value: 2.675 and 1.005 are stored below
    // their halfway points; 0.125 and 0.375 are exact ties.
    {'F', 5, 2, 3.14159, " 3.14"},
    {'F', 5, 2, 99.996, "*****"},
    {'F', 5, 2, -9.996, "*****"},
    {'F', 5, 2, -9.994, "-9.99"},
    {'F', 5, 2, 0.004, " 0.00"},
    {'F', 5, 2, -0.004, "-0.00"},  // rounds to zero and keeps its sign
    {'F', 5, 2, 0.0, " 0.00"},
    {'F', 5, 2, 2.675, " 2.67"},
    {'F', 5, 2, 1.005, " 1.00"},
    {'F', 5, 2, 0.125, " 0.12"},
    {'F', 5, 2, 0.375, " 0.38"},
    // F5.3, F4.3, F4.1, F3.1, F2.1
    {'F', 5, 3, 100.0, "*****"},
    {'F', 5, 3, 0.5, "0.500"},
    {'F', 4, 3, 0.5, ".500"},
    {'F', 4, 1, 0.15, " 0.1"},
    {'F', 3, 1, 0.04, "0.0"},
    {'F', 2, 1, 0.04, ".0"},
    {'F', 2, 1, -0.04, "**"},
    // F5.0: a point and no decimals; 2.5 and 3.5 are ties
    {'F', 5, 0, 2.5, "   2."},
    {'F', 5, 0, 3.5, "   4."},
    {'F', 5, 0, 0.4, "   0."},
    // F6.2
    {'F', 6, 2, 999.994, "999.99"},
    {'F', 6, 2, 999.996, "******"},
    {'F', 6, 2, -99.99, "-99.99"},
    {'F', 6, 2, -0.5, " -0.50"},
    // F6.3
    {'F', 6, 3, -0.0001, "-0.000"},
    {'F', 6, 3, -0.5, "-0.500"},
    {'F', 6, 3, -9.9996, "******"},
    {'F', 6, 3, 0.0, " 0.000"},
    // F7.5
    {'F', 7, 5, 0.123456, "0.12346"},
    {'F', 7, 5, -0.123456, "-.12346"},
    {'F', 7, 5, 1.0, "1.00000"},
    {'F', 7, 5, 10.0, "*******"},
    {'F', 7, 5, 9.999996, "*******"},  // the carry overflows the field
    // F8.6
    {'F', 8, 6, 0.5, "0.500000"},
    {'F', 8, 6, -0.5, "-.500000"},
    {'F', 8, 6, 1e-7, "0.000000"},
    {'F', 8, 6, 6e-7, "0.000001"},
    // F9.6
    {'F', 9, 6, 12.3456789, "12.345679"},
    {'F', 9, 6, -1.0, "-1.000000"},
    {'F', 9, 6, -12.3456789, "*********"},
    // F10.4
    {'F', 10, 4, 12345.67891, "12345.6789"},
    {'F', 10, 4, -1234.56789, "-1234.5679"},
    {'F', 10, 4, 123456.0, "**********"},
    {'F', 10, 4, 1e300, "**********"},
    // F10.5
    {'F', 10, 5, 3.14159265, "   3.14159"},
    {'F', 10, 5, 9999.999996, "**********"},
    {'F', 10, 5, -0.000004, "  -0.00000"},
    // F11.6
    {'F', 11, 6, -123.4567891, "-123.456789"},
    {'F', 11, 6, 1e-7, "   0.000000"},
    {'F', 11, 6, 1234.5678905, "1234.567890"},

    // G9.3: fixed form as F5.(3-k) and four blanks, or E9.3
    {'G', 9, 3, 25.0, " 25.0    "},
    {'G', 9, 3, 2.5, " 2.50    "},
    {'G', 9, 3, 7.0, " 7.00    "},
    {'G', 9, 3, 90.0, " 90.0    "},
    {'G', 9, 3, 1e-12, "0.100E-11"},
    {'G', 9, 3, widened(1.0e-12f), "0.100E-11"},
    {'G', 9, 3, 1.0e-21, "0.100E-20"},
    {'G', 9, 3, 0.0, " 0.00    "},
    {'G', 9, 3, 1000.0, "0.100E+04"},
    {'G', 9, 3, 0.09996, "0.100    "},  // rounds up into the fixed range
    {'G', 9, 3, 0.09994, "0.999E-01"},
    {'G', 9, 3, 999.6, "0.100E+04"},  // rounds up out of the fixed range
    {'G', 9, 3, 999.4, " 999.    "},
    {'G', 9, 3, 0.1, "0.100    "},
    {'G', 9, 3, -0.1, "-.100    "},
    {'G', 9, 3, -25.0, "-25.0    "},
    {'G', 9, 3, -1234.0, "-.123E+04"},
    {'G', 9, 3, 1e300, "0.100+301"},
    // G9.4
    {'G', 9, 4, 6000.0, "6000.    "},
    {'G', 9, 4, 0.01, ".1000E-01"},
    {'G', 9, 4, -0.01, "*********"},
    {'G', 9, 4, 0.0, "0.000    "},
    {'G', 9, 4, 7.0, "7.000    "},
    {'G', 9, 4, 500.0, "500.0    "},
    {'G', 9, 4, 25.0, "25.00    "},
    {'G', 9, 4, 9999.6, ".1000E+05"},
    {'G', 9, 4, -9.9996, "*********"},
    // G13.8: a negative value needs one column more than F9.7 has
    {'G', 13, 8, 0.0, "0.0000000    "},
    {'G', 13, 8, 1.0, "1.0000000    "},
    {'G', 13, 8, 123456789.0, ".12345679E+09"},
    {'G', 13, 8, 99999999.5, ".10000000E+09"},
    {'G', 13, 8, -1.5, "*************"},
    {'G', 13, 8, 12345678.4, "12345678.    "},
    // G14.4: 1234.5 is an exact tie, rounded to even
    {'G', 14, 4, 0.01, "    0.1000E-01"},
    {'G', 14, 4, 1.0, "     1.000    "},
    {'G', 14, 4, 0.0, "     0.000    "},
    {'G', 14, 4, -1234.5, "    -1234.    "},
    {'G', 14, 4, 1234.5, "     1234.    "},
    {'G', 14, 4, 1234.51, "     1235.    "},
    {'G', 14, 4, 0.099996, "    0.1000    "},
    // G19.12
    {'G', 19, 12, 1.0, "  1.00000000000    "},
    {'G', 19, 12, 0.0, "  0.00000000000    "},
    {'G', 19, 12, widened(1.0e-4f), " 0.999999974738E-04"},
    {'G', 19, 12, -2.5, " -2.50000000000    "},
    {'G', 19, 12, 123456789012.4, "  123456789012.    "},
    {'G', 19, 12, 999999999999.6, " 0.100000000000E+13"},
    {'G', 19, 12, 0.1, " 0.100000000000    "},
    // Narrow G fields: the fixed part has no columns (G4.1) or too few (G5.1)
    {'G', 4, 1, 1.0, "****"},
    {'G', 5, 1, 1.0, "*****"},
    {'G', 6, 1, 1.0, "1.    "},
    {'G', 6, 1, 0.04, ".4E-01"},
    {'G', 9, 2, 0.125, " 0.12    "},

    // A negative zero is written as zero, without a sign.
    {'F', 6, 3, -0.0, " 0.000"},
    {'E', 9, 3, -0.0, "0.000E+00"},
    {'G', 9, 3, -0.0, " 0.00    "},

    // Inf and NaN: at the left, padded with blanks; asterisks when too narrow.
    // A NaN is neither negative nor positive: no sign, whatever its sign bit.
    {'G', 9, 3, -kInf, "-Inf     "},
    {'G', 9, 3, kInf, "Inf      "},
    {'E', 10, 4, kNaN, "NaN       "},
    {'E', 10, 4, kMinusNaN, "NaN       "},
    {'G', 9, 3, kMinusNaN, "NaN      "},
    {'F', 3, 1, kInf, "Inf"},
    {'F', 3, 1, -kInf, "***"},
    {'F', 3, 1, kMinusNaN, "NaN"},
    {'F', 2, 1, kNaN, "**"},
    {'G', 19, 12, -kInf, "-Inf               "},
};

struct IntCase {
    int w;
    long long v;
    std::string_view field;
};

const IntCase kIntCases[] = {
    {1, 0, "0"},
    {1, 9, "9"},
    {1, 10, "*"},
    {1, -1, "*"},
    {2, 5, " 5"},
    {2, -5, "-5"},
    {2, 99, "99"},
    {2, 100, "**"},
    {2, -10, "**"},
    {5, 0, "    0"},
    {5, 70, "   70"},
    {5, 12345, "12345"},
    {5, -1234, "-1234"},
    {5, 123456, "*****"},
    {5, -12345, "*****"},
    {20, std::numeric_limits<long long>::min(), "-9223372036854775808"},
};

std::string format(const FormCase& c) {
    switch (c.code) {
        case 'F': return fixed_form(c.v, c.w, c.d);
        case 'E': return exponent_form(c.v, c.w, c.d);
        default: return general_form(c.v, c.w, c.d);
    }
}

// A figure rounded to significant digits, as the summary shows what restates
// a typed amount; the expected values are the decimal roundings by hand.
TEST(Rounding, ToSignificantDigits) {
    const struct {
        double v;
        int digits;
        double want;
    } cases[] = {
        {11.999999999999998, 12, 12.0},
        {0.1 + 0.2, 12, 0.3},
        {1000.0 / 1.02, 12, 980.392156863},
        {300.00000000000006, 12, 300.0},
        {123456789012345.0, 12, 123456789012000.0},
        {-2.5e-300, 12, -2.5e-300},
        {0.000123456789012345, 12, 0.000123456789012},
        {1.0 / 3.0, 1, 0.3},
        {9.5, 1, 1e1},
        {0.0, 12, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(rounded_to_digits(c.v, c.digits), c.want);
    }
    EXPECT_TRUE(std::signbit(rounded_to_digits(-0.0, 12)));
    EXPECT_EQ(rounded_to_digits(std::numeric_limits<double>::infinity(), 12), std::numeric_limits<double>::infinity());
    EXPECT_EQ(rounded_to_digits(-std::numeric_limits<double>::infinity(), 12),
              -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(rounded_to_digits(std::numeric_limits<double>::quiet_NaN(), 12)));
}

TEST(NumberForms, RealFieldsInEveryWidthUsed) {
    for (const FormCase& c : kRealCases) {
        EXPECT_EQ(format(c), c.field) << c.code << c.w << '.' << c.d << " of " << c.v;
    }
}

// Property: every E and F field is the exact binary value rounded once, as
// std::to_chars gives it at the precision asked (the fields built here by
// support/text.hpp, apart from the program), over values of every kind:
// random bits, decimals typed with few digits, decimals that end in a 5 just
// past the digits kept (ties of the shortest digits), powers of ten and
// their neighbours, subnormals.
TEST(NumberForms, EveryFieldRoundsTheExactValueOnce) {
    std::mt19937_64 gen(20261212);
    std::vector<double> values;
    for (int k = 0; k < 20000; ++k) {
        double v = 0.0;
        std::uint64_t bits = gen();
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    std::uniform_int_distribution<int> digits(1, 17);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int k = 0; k < 20000; ++k) {
        // A decimal of 1 to 17 digits, some ending in 5.
        std::string text = std::to_string(gen() % 100000000000000000ULL);
        text.resize(static_cast<std::size_t>(digits(gen)));
        if (k % 2) text.back() = '5';
        text += "e" + std::to_string(exponent(gen));
        values.push_back(std::stod(text));
    }
    for (int e = -307; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, std::numeric_limits<double>::infinity()));
    }
    values.push_back(std::numeric_limits<double>::denorm_min());
    values.push_back(std::numeric_limits<double>::min());
    values.push_back(std::nextafter(std::numeric_limits<double>::min(), 0.0));
    values.push_back(std::numeric_limits<double>::max());
    for (const double v : values) {
        for (int d = 1; d <= 17; ++d) {
            ASSERT_EQ(exponent_form(v, d + 8, d), halmor::test::e_field(v, d + 8, d)) << v << " E" << d + 8 << "." << d;
            ASSERT_EQ(exponent_form(-v, d + 8, d), halmor::test::e_field(-v, d + 8, d)) << -v;
        }
        if (std::fabs(v) < 1e15) {
            for (int d = 1; d <= 12; ++d) {
                ASSERT_EQ(fixed_form(v, 40, d), halmor::test::f_field(v, 40, d)) << v << " F40." << d;
            }
        }
    }
}

TEST(NumberForms, IntegerFields) {
    for (const IntCase& c : kIntCases) {
        EXPECT_EQ(int_form(c.v, c.w), c.field) << 'I' << c.w << " of " << c.v;
    }
}

// Fields with many digits: the forms are not limited by any buffer.
TEST(NumberForms, LongFieldsKeepEveryDigit) {
    EXPECT_EQ(exponent_form(1.0 / 3.0, 60, 45),
              "         0.333333333333333314829616256247390992939472198E+00");
    EXPECT_EQ(exponent_form(0.0, 60, 50),
              "    0." + std::string(50, '0') + "E+00");
    EXPECT_EQ(general_form(2.0 / 3.0, 60, 50),
              "    0.66666666666666662965923251249478198587894439697266    ");
    // The largest double is an integer of 309 digits.
    const std::string max_digits =
        "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
        "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
        "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
        "168738177180919299881250404026184124858368";
    ASSERT_EQ(max_digits.size(), 309u);
    EXPECT_EQ(fixed_form(1.7976931348623157e308, 620, 300),
              std::string(10, ' ') + max_digits + "." + std::string(300, '0'));
}

// The put_ forms append to what the line already holds.
TEST(NumberForms, PutAppendsExactlyTheField) {
    std::string line = "ab";
    put_int(line, 7, 3);
    put_fixed(line, 1.5, 5, 2);
    put_exponent(line, 1.5, 10, 3);
    put_general(line, 1.5, 9, 3);
    EXPECT_EQ(line, "ab  7 1.50 0.150E+01 1.50    ");
}

}  // namespace

namespace halmor::test {

// The rows above as one-field layouts, for the Fortran cross-check.
std::vector<CrossCase> number_form_crosscheck_cases() {
    std::vector<CrossCase> out;
    for (const FormCase& c : kRealCases) {
        std::string layout = "(" + std::string(1, c.code) + std::to_string(c.w) + "." +
                             std::to_string(c.d) + ")";
        out.emplace_back(layout, std::vector<CrossValue>{c.v},
                         std::vector<std::string>{std::string(c.field)});
    }
    for (const IntCase& c : kIntCases) {
        out.emplace_back("(I" + std::to_string(c.w) + ")", std::vector<CrossValue>{c.v},
                         std::vector<std::string>{std::string(c.field)});
    }
    return out;
}

}  // namespace halmor::test
