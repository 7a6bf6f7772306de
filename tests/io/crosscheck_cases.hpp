// The rows of the number-form and layout-writer tables as cases for the
// cross-check against an independent implementation of the same edits:
// a layout, its items, and the lines it must write.
#pragma once

#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace halmor::test {

using CrossValue = std::variant<long long, double, std::string>;
using CrossCase = std::tuple<std::string, std::vector<CrossValue>, std::vector<std::string>>;

// Each real and integer row of the number-form table as a one-field layout.
std::vector<CrossCase> number_form_crosscheck_cases();
// The write table as it stands.
std::vector<CrossCase> layout_write_crosscheck_cases();

}  // namespace halmor::test
