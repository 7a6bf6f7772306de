#include "summary/summary.hpp"

#include <csv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "io/text.hpp"

namespace halmor {
namespace {

using io::shortest;

using Json = nlohmann::ordered_json;

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

constexpr std::string_view kMolalitySuffix = " (mol/kgw)";
constexpr std::string_view kRecombinedSuffix = " (mol/kgw, recombined)";

constexpr std::array<std::string_view, 6> kLeading{summary_column::kSample, summary_column::kStatus,
                                                   summary_column::kUnit,   summary_column::kPH,
                                                   summary_column::kTempC,  summary_column::kDensity};
constexpr std::array<std::string_view, 4> kBalance{summary_column::kCations, summary_column::kAnions,
                                                   summary_column::kBalanceError, summary_column::kBalanceFlag};

// Where a column stands in the header: its group, and its place in a group
// of fixed order (first appearance decides within the other groups).
std::pair<int, std::size_t> place(std::string_view name) {
    if (auto it = std::find(kLeading.begin(), kLeading.end(), name); it != kLeading.end())
        return {0, static_cast<std::size_t>(it - kLeading.begin())};
    if (auto it = std::find(kBalance.begin(), kBalance.end(), name); it != kBalance.end())
        return {2, static_cast<std::size_t>(it - kBalance.begin())};
    if (ends_with(name, kRecombinedSuffix)) return {3, 0};
    if (ends_with(name, kMolalitySuffix)) return {1, 0};
    return {4, 0};
}

// A field as CSV holds it: quoted by libcsv only where a reader needs it.
void put_field(std::string& out, std::string_view field) {
    const bool needs_quotes = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                              (!field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                                  field.back() == ' ' || field.back() == '\t'));
    if (!needs_quotes) {
        out += field;
        return;
    }
    std::string quoted(2 * field.size() + 2, '\0');
    const std::size_t n = csv_write(quoted.data(), quoted.size(), field.data(), field.size());
    quoted.resize(n);
    out += quoted;
}

std::string cell_text(const SummaryValue& v) {
    if (const double* d = std::get_if<double>(&v)) return shortest(*d);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return "";
}

// Numbers go into the JSON tree as marked text and are put back as bare
// digits after the dump, so that their digits are those of std::to_chars.
// The mark is U+E000, a character of the private use area (UTF-8 EE 80 80):
// the serializer passes it through unescaped.
constexpr std::string_view kMark = "\xEE\x80\x80";
constexpr std::string_view kDumpedMark = "\"\xEE\x80\x80";

// A number as JSON, from its shortest digits.
Json number(double v, const std::string& digits) {
    if (!std::isfinite(v)) return digits;  // JSON has no infinity or NaN: "inf", "-inf", "nan"
    return std::string(kMark) + digits;
}

// The JSON value of a cell; text holds a number's shortest digits already.
Json value_json(const SummaryValue& v, const std::string& text) {
    if (const double* d = std::get_if<double>(&v)) return number(*d, text);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

void check_text(std::string_view s) {
    if (s.starts_with(kMark))
        throw std::invalid_argument("a summary text may not begin with the private-use character U+E000");
}

// The texts of the details checked: none may look like a marked number.
void check_texts(const Json& j) {
    if (j.is_string()) {
        check_text(j.get_ref<const std::string&>());
    } else if (j.is_structured()) {
        for (const auto& item : j) check_texts(item);
    }
}

// Floating-point numbers of the details put in as marked text.
void mark_numbers(Json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        j = number(v, shortest(v));
    } else if (j.is_string()) {
        check_text(j.get_ref<const std::string&>());
    } else if (j.is_structured()) {
        for (auto& item : j) mark_numbers(item);
    }
}

std::string unmark(std::string text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t mark = text.find(kDumpedMark, at);
        if (mark == std::string::npos) break;
        const std::size_t start = mark + kDumpedMark.size();
        const std::size_t end = text.find('"', start);
        out.append(text, at, mark - at);
        out.append(text, start, end - start);
        at = end + 1;
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

namespace summary_column {
std::string molality(std::string_view species) { return std::string(species) + std::string(kMolalitySuffix); }
std::string recombined(std::string_view species) { return std::string(species) + std::string(kRecombinedSuffix); }
}  // namespace summary_column

ChargeBalance charge_balance(const ChargeSums& sums) {
    ChargeBalance b;
    b.cations = sums.cations;
    b.anions = sums.anions;
    const double total = b.cations + b.anions;
    if (total != 0.0) {
        b.error = 100.0 * (b.cations - b.anions) / total;
        b.high = std::fabs(*b.error) > 5.0;
    }
    return b;
}

void add_charge_balance(SampleRecord& record, const ChargeBalance& balance) {
    auto& c = record.columns;
    c.emplace_back(summary_column::kCations, balance.cations);
    c.emplace_back(summary_column::kAnions, balance.anions);
    c.emplace_back(summary_column::kBalanceError,
                   balance.error ? SummaryValue(*balance.error) : SummaryValue(std::monostate{}));
    c.emplace_back(summary_column::kBalanceFlag,
                   balance.high ? SummaryValue(std::string("high")) : SummaryValue(std::monostate{}));
}

RenderedSample render(SampleRecord record) {
    std::unordered_set<std::string_view> names;
    for (const auto& [name, value] : record.columns) {
        check_text(name);
        if (const std::string* s = std::get_if<std::string>(&value)) check_text(*s);
        if (!names.insert(name).second)
            throw std::invalid_argument("the column \"" + name + "\" appears twice in one sample");
    }
    if (record.details) {
        if (!record.details->is_object()) throw std::invalid_argument("the details are not a JSON object");
        check_texts(*record.details);
    }
    RenderedSample out;
    out.cells.reserve(record.columns.size());
    Json sample = Json::object();
    // The column names are known to differ: appended without a search for each.
    auto& members = sample.get_ref<Json::object_t&>();
    members.reserve(record.columns.size() + 1);
    for (const auto& [name, value] : record.columns) {
        std::string field;
        const std::string text = cell_text(value);
        if (!text.empty()) put_field(field, text);
        out.cells.emplace_back(name, std::move(field));
        members.emplace_back(name, value_json(value, text));
    }
    if (record.details) {
        // Taken over when the record alone holds it, else copied.
        Json details = record.details.use_count() == 1 ? std::move(*record.details) : Json(*record.details);
        mark_numbers(details);
        members.emplace_back("details", std::move(details));
    }
    out.json = unmark(sample.dump(-1, ' ', false, Json::error_handler_t::replace));
    return out;
}

void Summary::add(RenderedSample sample) {
    Row row;
    row.ends.reserve(sample.cells.size());
    for (auto& [name, field] : sample.cells) {
        const auto [at, added] = column_index_.try_emplace(name, columns_.size());
        if (added) columns_.push_back(name);
        row.fields += field;
        row.ends.emplace_back(static_cast<std::uint32_t>(at->second), static_cast<std::uint32_t>(row.fields.size()));
    }
    row.fields.shrink_to_fit();
    rows_.push_back(std::move(row));
    sample.json.shrink_to_fit();
    objects_.push_back(std::move(sample.json));
}

std::string Summary::csv() const {
    std::string text;
    write_csv([&](std::string_view piece) { text += piece; });
    return text;
}

void Summary::write_csv(const std::function<void(std::string_view)>& out) const {
    // Columns in order of first appearance, then grouped.
    std::vector<std::size_t> order(columns_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return place(columns_[a]) < place(columns_[b]); });
    std::vector<std::size_t> position(columns_.size());
    for (std::size_t k = 0; k < order.size(); ++k) position[order[k]] = k;

    std::string line;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0) line += ',';
        put_field(line, columns_[order[k]]);
    }
    line += "\r\n";
    out(line);
    std::vector<std::string_view> cells(columns_.size());
    for (const Row& row : rows_) {
        std::fill(cells.begin(), cells.end(), std::string_view{});
        std::uint32_t from = 0;
        for (const auto& [column, end] : row.ends) {
            cells[position[column]] = std::string_view(row.fields).substr(from, end - from);
            from = end;
        }
        line.clear();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) line += ',';
            line += cells[k];
        }
        line += "\r\n";
        out(line);
    }
}

std::string Summary::json(std::string_view program, std::string_view version) const {
    std::string text;
    write_json(program, version, [&](std::string_view piece) { text += piece; });
    return text;
}

void Summary::write_json(std::string_view program, std::string_view version,
                         const std::function<void(std::string_view)>& out) const {
    Json doc;
    doc["program"] = std::string(program);
    doc["version"] = std::string(version);
    doc["units"] = {
        {std::string(summary_column::kPH), "pH scale"},
        {std::string(summary_column::kTempC), "deg. C"},
        {std::string(summary_column::kDensity), "g/cm3"},
        {summary_column::molality("NAME"), "mol per kg of water"},
        {std::string(summary_column::kCations), "meq per kg of water"},
        {std::string(summary_column::kAnions), "meq per kg of water"},
        {std::string(summary_column::kBalanceError), "per cent"},
        {summary_column::recombined("NAME"), "mol per kg of water, after the gas was added or subtracted"},
    };
    doc["charge_balance"] = {
        {"formula", "100 * (cations - anions) / (cations + anions)"},
        {"cations", "1000 * sum of charge * molality over the species of positive charge"},
        {"anions", "1000 * sum of |charge| * molality over the species of negative charge"},
        {"species", "the converted species of the report's table; additional species are not in it"},
        {"flag", "high when the magnitude of the error is above 5 per cent"},
    };
    for (const auto& [key, value] : described_) {
        Json v = *value;
        mark_numbers(v);
        doc[key] = std::move(v);
    }
    // The samples one to a line, each compact: the document stays readable
    // and a line-oriented tool can take it sample by sample.
    doc["samples"] = Json::array();
    std::string head = unmark(doc.dump(2, ' ', false, Json::error_handler_t::replace));
    const std::size_t empty_array = head.rfind("[]");
    out(std::string_view(head).substr(0, empty_array));
    out("[");
    for (std::size_t k = 0; k < objects_.size(); ++k) {
        out(k == 0 ? "\n    " : ",\n    ");
        out(objects_[k]);
    }
    out(objects_.empty() ? "]" : "\n  ]");
    out(std::string_view(head).substr(empty_array + 2));
    out("\n");
}

void Summary::describe(std::string key, std::shared_ptr<const nlohmann::ordered_json> value) {
    check_texts(*value);
    described_.emplace_back(std::move(key), std::move(value));
}

}  // namespace halmor
