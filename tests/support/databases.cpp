/*
 * Builds single fixed-column lines of the two data files for tests, padding names on the right and
 * right-aligning numbers with pad and right.
 */
#include "support/databases.hpp"

#include "support/text.hpp"

namespace halmor::test {

std::string species_line(std::string_view name, std::string_view charge, std::string_view weight) {
    // The literal is 17 characters and fills columns 23-39, so after the 20-column name and
    // 2-column charge the weight lands in columns 40-47.
    return pad(name, 20) + right(charge, 2) + "  4.50   -1   99 " + right(weight, 8) + "   1.462   14.260";
}

std::string gas_record(std::string_view name, std::string_view weight, std::string_view count,
                       std::initializer_list<GasTerm> terms) {
    std::string r = pad(name, 20) + ' ' + right(weight, 8) + right(count, 2);
    // The space puts the first term at column 33, after 31 columns of name, gap, weight and count;
    // a record with no terms ends at column 31.
    if (terms.size() > 0) r += ' ';
    for (const auto& [coef, slot] : terms) r += right(coef, 6) + right(slot, 2);
    return r;
}

std::string numbered_gases(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
        // A leading zero below 10 keeps the index two digits wide up to 99, e.g. G07 and G12.
        const std::string name = "G" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        s += gas_record(name, "10.0000", "1", {{"1.000", "2"}}) + "\n";
    }
    return s;
}

}  // namespace halmor::test
