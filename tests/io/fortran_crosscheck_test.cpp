// The expected lines of the number-form and layout tables checked against an
// independent implementation of the same edit descriptors: the cases are
// written as a Fortran program, compiled with gfortran and run, and what it
// prints must equal what the tables expect. This checks the tables, not the
// program; the product never needs a Fortran compiler, and the test skips
// where none is installed.
//
// Left out: rows with Inf, NaN or a negative zero, whose forms are our own
// ("Inf"/"NaN" left-aligned; zero without a sign).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "io/crosscheck_cases.hpp"
#include "support/harness.hpp"

namespace halmor::test {

namespace {

bool ours_only(const CrossValue& v) {
    const double* d = std::get_if<double>(&v);
    return d && (!std::isfinite(*d) || (*d == 0.0 && std::signbit(*d)));
}

// A Fortran constant for the item: reals by their exact bit pattern.
std::string fortran_item(const CrossValue& v) {
    if (const long long* i = std::get_if<long long>(&v)) {
        if (*i == std::numeric_limits<long long>::min()) return "(-9223372036854775807_8-1_8)";
        return "(" + std::to_string(*i) + "_8)";
    }
    if (const double* d = std::get_if<double>(&v)) {
        auto bits = std::bit_cast<std::int64_t>(*d);
        return "transfer(" + std::to_string(bits) + "_8, 0d0)";
    }
    std::string s = "'";
    for (char c : std::get<std::string>(v)) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

std::string fortran_layout(const std::string& layout) {
    std::string s = "\"";
    for (char c : layout) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

TEST(FortranCrossCheck, TablesAgreeWithGfortran) {
    if (std::system("command -v gfortran > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gfortran is not installed: the tables are not cross-checked";

    std::vector<CrossCase> cases = number_form_crosscheck_cases();
    for (CrossCase& c : layout_write_crosscheck_cases()) cases.push_back(std::move(c));
    std::erase_if(cases, [](const CrossCase& c) {
        for (const CrossValue& v : std::get<1>(c))
            if (ours_only(v)) return true;
        return false;
    });

    // Each case is preceded by a marker line.
    std::ostringstream src;
    src << "program crosscheck\n  implicit none\n";
    for (const CrossCase& c : cases) {
        src << "  write(*,'(A)') '@@'\n";
        src << "  write(*," << fortran_layout(std::get<0>(c)) << ")";
        const char* sep = " ";
        for (const CrossValue& v : std::get<1>(c)) {
            src << sep << fortran_item(v);
            sep = ", ";
        }
        src << "\n";
    }
    src << "end program crosscheck\n";

    Scratch dir;
    dir.put("crosscheck.f90", src.str());
    const std::string d = dir.path().string();
    const std::string build = "cd '" + d + "' && gfortran -ffree-line-length-none -o crosscheck crosscheck.f90 > build.log 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.get("build.log");
    const std::string run = "cd '" + d + "' && ./crosscheck > out.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << dir.get("out.txt");

    // Split the output into the lines of each case.
    std::vector<std::vector<std::string>> got;
    std::istringstream out(dir.get("out.txt"));
    for (std::string line; std::getline(out, line);) {
        if (line == "@@")
            got.emplace_back();
        else if (!got.empty())
            got.back().push_back(line);
    }
    ASSERT_EQ(got.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i], std::get<2>(cases[i])) << "layout " << std::get<0>(cases[i]);
    }
}

}  // namespace
}  // namespace halmor::test
