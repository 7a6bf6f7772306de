// Property: a number written through a field reads back, free-form and
// through the same field, as exactly the decimal the field shows, and that
// decimal is within half a unit of its last digit of the value written.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/layout.hpp"
#include "io/number_forms.hpp"
#include "io/record.hpp"
#include "io/io_support.hpp"

namespace halmor::io {
namespace {

using namespace test;

// The decimal a field shows, as std::from_chars takes it: blanks dropped, and
// an exponent written as sign and three digits given its letter back.
std::string as_decimal(std::string_view field) {
    std::string s;
    for (char c : field)
        if (c != ' ') s.push_back(c);
    for (std::size_t i = 1; i < s.size(); ++i) {
        if ((s[i] == '+' || s[i] == '-') && s[i - 1] != 'E') {
            s.insert(i, "E");
            break;
        }
    }
    return s;
}

// Half a unit of the last digit shown: 0.5 x 10^(exponent - decimals).
double half_unit(const std::string& decimal) {
    std::size_t point = decimal.find('.');
    std::size_t e = decimal.find('E');
    std::size_t end = e == std::string::npos ? decimal.size() : e;
    int decimals = static_cast<int>(end - point - 1);
    int exponent = 0;
    if (e != std::string::npos) {
        const char* p = decimal.data() + e + 1;
        if (*p == '+') ++p;
        std::from_chars(p, decimal.data() + decimal.size(), exponent);
    }
    return 0.5 * std::pow(10.0, exponent - decimals);
}

struct Form {
    char code;
    int w;
    int d;
    int min_exp;  // decimal exponents of the random values
    int max_exp;
};

std::string format(const Form& f, double v) {
    switch (f.code) {
        case 'F': return fixed_form(v, f.w, f.d);
        case 'E': return exponent_form(v, f.w, f.d);
        default: return general_form(v, f.w, f.d);
    }
}

TEST(ReadBack, WrittenFieldsReadAsTheDecimalTheyShow) {
    const std::vector<Form> forms = {
        {'E', 19, 12, -320, 307}, {'G', 19, 12, -320, 307}, {'E', 9, 3, -120, 120},
        {'E', 11, 5, -120, 120},  {'E', 14, 8, -320, 307},  {'G', 9, 3, -5, 5},
        {'G', 13, 8, -10, 10},    {'F', 10, 4, -6, 4},      {'F', 11, 6, -8, 3},
        {'F', 6, 3, -4, 1},
    };
    const std::vector<double> special = {0.0,    -0.0,  9.9996, 0.09996, 999.6, 1.0e-12, -2.5, 0.5,
                                         1.0e100, 25.0, 100.0, std::numeric_limits<double>::max(),
                                         std::numeric_limits<double>::denorm_min()};
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::bernoulli_distribution negative(0.5);
    for (const Form& f : forms) {
        const std::string layout_text =
            "(" + std::string(1, f.code) + std::to_string(f.w) + "." + std::to_string(f.d) + ")";
        SCOPED_TRACE(layout_text);
        const Layout layout = layout_of(layout_text);
        std::uniform_int_distribution<int> exponent(f.min_exp, f.max_exp);
        std::vector<double> values = special;
        for (int k = 0; k < 3000; ++k) {
            double v = mantissa(gen) * std::pow(10.0, exponent(gen));
            values.push_back(negative(gen) ? -v : v);
        }
        int checked = 0;
        for (double v : values) {
            const std::string field = format(f, v);
            ASSERT_EQ(field.size(), static_cast<std::size_t>(f.w));
            if (field.find('*') != std::string::npos) continue;  // does not fit
            const std::string decimal = as_decimal(field);
            double shown = 0.0;
            auto res = std::from_chars(decimal.data(), decimal.data() + decimal.size(), shown);
            // The largest values round up past the range of a double in
            // short fields (0.180+309): nothing to read back.
            if (res.ec == std::errc::result_out_of_range && std::abs(v) > 1.0) continue;
            ASSERT_EQ(res.ec, std::errc()) << "[" << field << "]";
            ASSERT_EQ(res.ptr, decimal.data() + decimal.size()) << "[" << field << "]";

            double listed = -1.0;
            Targets t1;
            t1.add(listed);
            OneLine line1(field);
            ASSERT_EQ(read_free(t1, line1).status, ReadStatus::Done);
            EXPECT_EQ(listed, shown) << "free-form [" << field << "]";

            double through = -1.0;
            Targets t2;
            t2.add(through);
            OneLine line2(field);
            ASSERT_EQ(read_through(layout, t2, line2).status, ReadStatus::Done);
            EXPECT_EQ(through, shown) << "field [" << field << "]";

            const double ulp = std::abs(std::nextafter(v, 0.0) - v);
            EXPECT_LE(std::abs(shown - v), half_unit(decimal) + ulp)
                << "[" << field << "] for " << v;
            ++checked;
        }
        EXPECT_GT(checked, 1000);
    }
}

}  // namespace
}  // namespace halmor::io
