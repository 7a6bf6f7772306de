// The cells and the form of a table as laboratories and spreadsheets write
// them: numbers with a decimal point, or a decimal comma where commas do not
// separate the cells; detection limits ("<0.01", "n.d."); values not analysed
// ("n.a.", "-"); the separator of the cells and the text encoding, found from
// the table's first line. Pure: it reads only what it is handed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halmor::batch {

// What an amount cell holds.
enum class CellKind {
    Value,           // a number
    BelowDetection,  // "<x", "< x", "<DL", "n.d.", "nd", "bdl", "b.d.l."
    NotAnalysed      // blank, "-", "n.a.", "na", "n/a"
};

struct AmountCell {
    CellKind kind = CellKind::NotAnalysed;
    double value = 0.0;           // the number of a Value cell
    std::optional<double> limit;  // the detection limit of "<x"
};

// A number cell as written: with a decimal point, or a decimal comma when the
// table's cells are separated by something else. Blank: nothing. The error
// says what is wrong with it (a decimal comma in a comma-separated table is
// named as such, with how to fix it).
std::variant<std::optional<double>, std::string> read_number(std::string_view cell, char separator);

// An amount cell: a number (not negative), below detection, or not analysed.
std::variant<AmountCell, std::string> read_amount(std::string_view cell, char separator);

// How a value below detection is typed: 0 (absent), half the limit, or the limit.
enum class BelowDetectionRule { Zero, Half, Limit };
inline constexpr std::array<std::pair<std::string_view, BelowDetectionRule>, 3> kBelowDetectionRules{{
    {"zero", BelowDetectionRule::Zero},
    {"half", BelowDetectionRule::Half},
    {"limit", BelowDetectionRule::Limit},
}};

// The number to type for a cell below detection, in its cell's unit: 0 by the
// zero rule and whenever no limit is written.
double below_detection_value(const AmountCell& cell, BelowDetectionRule rule);

// The text encoding of a table, from its first bytes: UTF-8, or what cannot
// be read as UTF-8 text: UTF-16 (its byte-order mark FF FE or FE FF first), or
// NUL bytes (UTF-16 without a byte-order mark, or no text at all).
enum class Encoding { Utf8, Utf16, NulBytes };
Encoding encoding_of(std::string_view first_bytes);
// The message that refuses a table in that encoding, saying how to save it.
std::string refusal(Encoding e);

// How the table's cells are separated, and where its header starts.
struct Dialect {
    char separator = ',';
    std::size_t header_offset = 0;  // bytes before the header: a UTF-8 byte-order mark, an Excel "sep=" line
    bool separator_line = false;    // the table begins with a "sep=" line
};

// The dialect from the table's beginning, which must hold its first line
// whole unless it is the whole table (at_end): nothing when more bytes are
// needed. A "sep=X" first line (X one of , ; tab, quoted or not) gives the
// separator; otherwise the header line's most frequent separator outside
// quotes (on a tie: comma, then semicolon, then tab). `forced` (',', ';',
// '\t', or 0) overrides both, though a "sep=" line is still skipped. The
// error names a "sep=" line whose separator is none of the three.
std::variant<std::optional<Dialect>, std::string> detect_dialect(std::string_view start, bool at_end, char forced);

// The separator's name for messages and options: "','", "';'", "tab".
std::string_view separator_name(char separator);
// The separator an option names: ",", ";", "tab" (or a tab character).
std::optional<char> separator_of(std::string_view option);

// Warnings about values that are possible but unlikely for a water: pH
// outside 0-14, a temperature below 0 or above 374 °C (the critical point of
// water), a density outside 0.9-1.5 g/cm3.
std::vector<std::string> implausible(std::optional<double> ph, std::optional<double> tempc,
                                     std::optional<double> density);

}  // namespace halmor::batch
