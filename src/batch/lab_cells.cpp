/*
 * Reads the cells of a laboratory table and works out how the table is written. A number cell may
 * be empty or a not-analysed word, a plain number or one with a decimal comma, and an amount cell
 * adds the below-detection words and "<limit" forms; each gives either its value or a sentence
 * saying why not. The table's first bytes decide the encoding and the separator, with an Excel
 * "sep=" line, a separator given by option or the most frequent separator on the header line.
 * implausible gives warnings, not refusals, for pH, temperature and density.
 */
#include "batch/lab_cells.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <system_error>

#include "batch/words.hpp"
#include "io/failure.hpp"
#include "io/text.hpp"

namespace halmor::batch {
namespace {

// Compared ignoring case; the empty string makes a blank cell count as not analysed.
constexpr std::array<std::string_view, 5> kNotAnalysed{"", "-", "n.a.", "na", "n/a"};
constexpr std::array<std::string_view, 4> kBelowDetection{"n.d.", "nd", "bdl", "b.d.l."};

// A cell with no limit is below detection without a known limit, and a value cell keeps its value.
AmountCell cell_of(CellKind kind, double value = 0.0, std::optional<double> limit = std::nullopt) {
    AmountCell c;
    c.kind = kind;
    c.value = value;
    c.limit = limit;
    return c;
}

bool one_of(std::string_view s, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return same_ignoring_case(s, w); });
}

// The number s spells out in full, or why not.
std::variant<double, std::string> parse(std::string_view s, std::string_view as_written) {
    double v = 0.0;
    // from_chars also reads "inf" and "nan", hence the finiteness check; it takes no leading plus
    // sign, so "+1" is not a number.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out of range counts only when the whole text was a number; otherwise it is not a number at
    // all.
    if (r.ec == std::errc::result_out_of_range && r.ptr == s.data() + s.size())
        return io::quoted_text(as_written) + " lies outside the range of numbers";
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return io::quoted_text(as_written) + " is not a number";
    if (!std::isfinite(v)) return io::quoted_text(as_written) + " is not a finite number";
    return v;
}

}  // namespace

std::variant<std::optional<double>, std::string> read_number(std::string_view cell, char separator) {
    const std::string_view s = trim(cell);
    // An empty optional means not analysed, as opposed to a number.
    if (one_of(s, kNotAnalysed)) return std::optional<double>();
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos || s.find(',', comma + 1) != std::string_view::npos ||
        s.find('.') != std::string_view::npos) {
        // No comma, more than one comma, or any point: parsed as written, so "1,234.5" and "1,2,3"
        // are not numbers.
        auto v = parse(s, s);
        if (const double* d = std::get_if<double>(&v)) return std::optional<double>(*d);
        return std::get<std::string>(v);
    }
    // One comma and no point: a decimal comma.
    std::string pointed(s);
    // "1,5" becomes "1.5", and messages still quote the cell as written.
    pointed[comma] = '.';
    auto v = parse(pointed, s);
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    // The comma case is refused only once the text is shown to be a number, so the message can
    // give the pointed form.
    if (separator == ',')
        return io::quoted_text(s) +
               " has a decimal comma, which a table with commas between its cells cannot take: write " + pointed +
               ", or save the table with semicolons between its cells";
    return std::optional<double>(std::get<double>(v));
}

std::variant<AmountCell, std::string> read_amount(std::string_view cell, char separator) {
    const std::string_view s = trim(cell);
    if (one_of(s, kNotAnalysed)) return cell_of(CellKind::NotAnalysed);
    if (one_of(s, kBelowDetection)) return cell_of(CellKind::BelowDetection);
    if (!s.empty() && s.front() == '<') {
        const std::string_view limit = trim(s.substr(1));
        if (limit.empty()) return io::quoted_text(s) + " gives no detection limit after the <";
        // "<DL" means below detection with no number for the limit.
        if (same_ignoring_case(limit, "DL")) return cell_of(CellKind::BelowDetection);
        auto v = read_number(limit, separator);
        if (const std::string* why = std::get_if<std::string>(&v)) return *why;
        const double x = *std::get<std::optional<double>>(v);
        // A limit of zero or below is refused; a plain value of zero is accepted.
        if (!(x > 0.0)) return io::quoted_text(s) + ": a detection limit is above zero";
        return cell_of(CellKind::BelowDetection, 0.0, x);
    }
    auto v = read_number(s, separator);
    if (const std::string* why = std::get_if<std::string>(&v)) return *why;
    const double x = *std::get<std::optional<double>>(v);
    // Negative values are refused, zero is kept as a value.
    if (x < 0.0) return io::quoted_text(s) + " is negative, and a concentration cannot be";
    return cell_of(CellKind::Value, x);
}

double below_detection_value(const AmountCell& cell, BelowDetectionRule rule) {
    // With no limit known the rule does not matter: the value is 0.
    if (!cell.limit) return 0.0;
    switch (rule) {
        case BelowDetectionRule::Zero: return 0.0;
        // A limit of 0.2 gives 0.1 under Half and 0.2 under Limit.
        case BelowDetectionRule::Half: return *cell.limit / 2.0;
        case BelowDetectionRule::Limit: return *cell.limit;
    }
    return 0.0;
}

Encoding encoding_of(std::string_view first_bytes) {
    // The two UTF-16 byte order marks, for either byte order.
    if (first_bytes.starts_with("\xFF\xFE") || first_bytes.starts_with("\xFE\xFF")) return Encoding::Utf16;
    // Any NUL byte outside those marks also makes the table unreadable as UTF-8 text.
    if (first_bytes.find('\0') != std::string_view::npos) return Encoding::NulBytes;
    return Encoding::Utf8;
}

std::string refusal(Encoding e) {
    const std::string fix =
        "save it as CSV in UTF-8 (in a spreadsheet: Save As, \"CSV UTF-8\"; in a text editor: encoding UTF-8) "
        "and run again";
    // Every encoding other than Utf16 gets the NUL-byte message.
    if (e == Encoding::Utf16) return "the table is in UTF-16 (what spreadsheets call \"Unicode text\"): " + fix;
    return "the table holds NUL bytes, so it is UTF-16 (\"Unicode text\") or no text: " + fix;
}

namespace {

// The length of the line end at s[k], or 0.
std::size_t line_end(std::string_view s, std::size_t k) {
    // k must lie inside s; CR LF counts as one line end of two bytes, a lone CR as one byte.
    if (s[k] == '\n') return 1;
    if (s[k] != '\r') return 0;
    return k + 1 < s.size() && s[k + 1] == '\n' ? 2 : 1;
}

// The separator named by an Excel "sep=X" line (quoted or not).
std::optional<char> sep_line(std::string_view line) {
    line = io::trimmed(line, " ");  // not the tab, which may be the separator named
    // A spreadsheet may write the line as "sep=;" in quotes; they are stripped, so the line must
    // then be exactly five characters, as in sep=; or sep=, .
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    if (line.size() != 5 || !same_ignoring_case(line.substr(0, 4), "sep=")) return std::nullopt;
    return line[4];
}

}  // namespace

// An empty optional asks the caller for more bytes: the first line, or the header line, does not
// yet end inside start and the file goes on.
std::variant<std::optional<Dialect>, std::string> detect_dialect(std::string_view start, bool at_end, char forced) {
    Dialect d;
    // A UTF-8 byte order mark is skipped by starting the header three bytes in.
    if (start.starts_with("\xEF\xBB\xBF")) d.header_offset = 3;
    // An Excel "sep=" line, first of all.
    std::size_t k = d.header_offset;
    while (k < start.size() && line_end(start, k) == 0) ++k;
    if (k == start.size() && !at_end) return std::optional<Dialect>();
    // A CR as the last byte may be half of a CR LF, so the line end is not known yet.
    if (k + 1 == start.size() && start[k] == '\r' && !at_end) return std::optional<Dialect>();  // CR LF cut
    if (const std::optional<char> sep = sep_line(start.substr(d.header_offset, k - d.header_offset))) {
        if (*sep != ',' && *sep != ';' && *sep != '\t')
            return "the table's first line asks for cells separated by " + io::quoted_text(std::string(1, *sep)) +
                   "; halmor reads commas, semicolons or tabs between cells";
        d.separator = *sep;
        d.separator_line = true;
        // The header starts after the sep= line; at the end of the file with no line end it starts
        // at the end.
        d.header_offset = k < start.size() ? k + line_end(start, k) : k;
        // The given separator wins, but separator_line stays true so the sep= line is still
        // skipped.
        if (forced != 0) d.separator = forced;
        return std::optional<Dialect>(d);
    }
    if (forced != 0) {
        d.separator = forced;
        return std::optional<Dialect>(d);
    }
    // The header line's separators outside quotes.
    std::array<std::size_t, 3> counts{};  // comma, semicolon, tab
    bool quoted = false;
    std::size_t j = d.header_offset;
    for (; j < start.size(); ++j) {
        const char c = start[j];
        // Each double quote flips the state, so separators and line ends inside a quoted cell are
        // not counted.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        counts[0] += c == ',';
        counts[1] += c == ';';
        counts[2] += c == '\t';
    }
    // Counts from a header line that does not end inside start could be wrong, so more bytes are
    // asked for unless the file ends there.
    if (j == start.size() && !at_end) return std::optional<Dialect>();
    // max_element gives the first of equal counts, so a header with no separator, or a tie between
    // comma and semicolon, falls to the comma.
    const std::size_t most = static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    d.separator = std::array<char, 3>{',', ';', '\t'}[most];
    return std::optional<Dialect>(d);
}

std::string_view separator_name(char separator) {
    switch (separator) {
        case ',': return "comma";
        case ';': return "semicolon";
        case '\t': return "tab";
        // Any other character gets the generic word.
        default: return "separator";
    }
}

std::optional<char> separator_of(std::string_view option) {
    // Only the three separators are accepted as written, plus the word tab in any case.
    if (option == "," || option == ";" || option == "\t") return option.front();
    if (same_ignoring_case(option, "tab")) return '\t';
    return std::nullopt;
}

std::vector<std::string> implausible(std::optional<double> ph, std::optional<double> tempc,
                                     std::optional<double> density) {
    std::vector<std::string> out;
    // Each check runs only when its value is present; the bounds themselves pass, so pH 0 and pH
    // 14 give no warning.
    if (ph && (*ph < 0.0 || *ph > 14.0)) out.push_back("pH " + io::shortest(*ph) + " lies outside 0-14");
    if (tempc && *tempc < 0.0) out.push_back("temperature " + io::shortest(*tempc) + " deg. C is below 0");
    if (tempc && *tempc > 374.0)
        out.push_back("temperature " + io::shortest(*tempc) + " deg. C is above 374, the critical point of water");
    if (density && (*density < 0.9 || *density > 1.5))
        out.push_back("density " + io::shortest(*density) + " g/cm3 lies outside 0.9-1.5");
    return out;
}

}  // namespace halmor::batch
