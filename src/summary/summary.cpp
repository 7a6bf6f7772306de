#include "summary/summary.hpp"

#include <csv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

constexpr std::array<std::string_view, 8> kLeading{
    summary_column::kSample, summary_column::kStatus, summary_column::kWarnings, summary_column::kInputUnits,
    summary_column::kUnit,   summary_column::kPH,     summary_column::kTempC,    summary_column::kDensity};
constexpr std::array<std::string_view, 5> kBalance{
    summary_column::kCations, summary_column::kAnions, summary_column::kBalanceError,
    summary_column::kBalanceErrorWithWaterIons, summary_column::kBalanceFlag};

// Where a column stands in the header: its group, and its place in a group
// of fixed order (first appearance decides within the other groups).
std::pair<int, std::size_t> place(std::string_view name) {
    // The sample first, then the metadata, then the other leading columns.
    if (name.starts_with(summary_column::kMetaMark)) return {0, 1};
    if (auto it = std::find(kLeading.begin(), kLeading.end(), name); it != kLeading.end())
        return {0, it == kLeading.begin() ? 0 : static_cast<std::size_t>(it - kLeading.begin()) + 1};
    if (auto it = std::find(kBalance.begin(), kBalance.end(), name); it != kBalance.end())
        return {2, static_cast<std::size_t>(it - kBalance.begin())};
    if (ends_with(name, kRecombinedSuffix)) return {3, 0};
    if (name == summary_column::kRecombinedFlag) return {3, 1};
    if (ends_with(name, kMolalitySuffix)) return {1, 0};
    return {4, 0};
}

// Whether a CSV reader needs the field quoted.
bool needs_quotes(std::string_view field) {
    if (field.empty()) return false;
    if (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t') return true;
    return std::any_of(field.begin(), field.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// A field as CSV holds it: quoted by libcsv only where a reader needs it.
void put_field(std::string& out, std::string_view field) {
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    std::string quoted(2 * field.size() + 2, '\0');
    const std::size_t n = csv_write(quoted.data(), quoted.size(), field.data(), field.size());
    quoted.resize(n);
    out += quoted;
}

// A number's text as number_text gives it, in a buffer of the caller's.
std::string_view number_chars(double v, std::array<char, 32>& buffer) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    return {buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())};
}

// A cell's text: a number's digits (in the buffer), a text as it stands, "" when blank.
std::string_view cell_text(const SummaryValue& v, std::array<char, 32>& buffer) {
    if (const double* d = std::get_if<double>(&v)) return number_chars(*d, buffer);
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return "";
}

// A text as a JSON string: nlohmann-json's escaping, invalid UTF-8 replaced.
// A text of printable ASCII without a quote or a backslash, as nearly every
// column name and figure's text is, needs no escaping: it is put between
// quotes as it stands, which nlohmann-json would do too.
constexpr std::array<bool, 256> kPlainJson = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

void put_string(std::string& out, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return kPlainJson[static_cast<unsigned char>(c)]; });
    if (!plain) {
        out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// A line break and the indentation of depth levels; nothing when compact.
void put_break(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
}

// JSON text of a tree laid out as nlohmann-json dumps it (compact for indent
// -1), except that a floating-point number has the shortest digits of
// std::to_chars, and one that is not finite is the string "NaN", "Inf" or
// "-Inf" (JSON has no such numbers). Every text is escaped as text: none is
// taken for anything else.
void put_json(std::string& out, const Json& j, int indent, int depth) {
    if (j.is_object() || j.is_array()) {
        const bool object = j.is_object();
        if (j.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? '{' : '[';
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it != j.begin()) out += ',';
            put_break(out, indent, depth + 1);
            if (object) {
                put_string(out, it.key());
                out += indent < 0 ? ":" : ": ";
            }
            put_json(out, it.value(), indent, depth + 1);
        }
        put_break(out, indent, depth);
        out += object ? '}' : ']';
    } else if (j.is_number_float()) {
        const double v = j.get<double>();
        if (std::isfinite(v))
            out += shortest(v);
        else
            put_string(out, number_text(v));
    } else if (j.is_string()) {
        put_string(out, j.get_ref<const std::string&>());
    } else {
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string json_text(const Json& j, int indent) {
    std::string out;
    put_json(out, j, indent, 0);
    return out;
}

// A cell as a JSON member's value, given its text in the CSV: a number as
// the same shortest digits (one not finite as the string "NaN", "Inf" or
// "-Inf"), a text as a JSON string, a blank cell as null.
void put_value(std::string& out, const SummaryValue& v, std::string_view text) {
    if (const double* d = std::get_if<double>(&v)) {
        if (std::isfinite(*d))
            out += text;
        else
            put_string(out, text);
    } else if (std::holds_alternative<std::string>(v)) {
        put_string(out, text);
    } else {
        out += "null";
    }
}

// "name": between members of a compact object, with the comma before all but the first.
void put_key(std::string& out, std::string_view name) {
    if (out.back() != '{') out += ',';
    put_string(out, name);
    out += ':';
}

// The column's name, made unique in the sample: a name already taken gets
// " #2", " #3"... (the summary's own columns never repeat; this keeps a
// sample whole should two names of a database coincide).
std::string unique_name(const std::string& name, std::unordered_set<std::string>& taken) {
    if (taken.insert(name).second) return name;
    for (int k = 2;; ++k) {
        std::string other = name + " #" + std::to_string(k);
        if (taken.insert(other).second) return other;
    }
}

// Whether every column name of the record differs from the others and from
// "details" (the usual case, found by sorting views of the names), so that
// none needs renaming.
bool all_different(const SampleRecord& record) {
    std::vector<std::string_view> names;
    names.reserve(record.columns.size() + 1);
    for (const auto& column : record.columns) names.emplace_back(column.first);
    names.emplace_back("details");
    if (!record.meta.empty()) names.emplace_back("meta");
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// The metadata of a sample: its CSV cells, marked, and its JSON member.
void put_meta(const std::vector<std::pair<std::string, std::string>>& meta, RenderedSample& out,
              std::unordered_set<std::string>& taken, bool different) {
    Json object = Json::object();
    for (const auto& [heading, value] : meta) {
        std::string field;
        put_field(field, value);
        out.add_cell(summary_column::kMetaMark + heading, field);
        std::string_view key = heading;
        constexpr std::string_view kPrefix = "meta:";
        if (key.size() >= kPrefix.size() && std::equal(kPrefix.begin(), kPrefix.end(), key.begin(), [](char p, char c) {
                return p == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            }))
            key.remove_prefix(kPrefix.size());
        object[std::string(key)] = value;
    }
    put_key(out.json, different ? std::string("meta") : unique_name("meta", taken));
    put_json(out.json, object, -1, 0);
}

}  // namespace

std::string number_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    return shortest(v);
}

CsvLayout csv_layout(const std::vector<std::string>& columns) {
    // Columns in order of first appearance, then grouped.
    std::vector<std::size_t> order(columns.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return place(columns[a]) < place(columns[b]); });
    CsvLayout layout;
    layout.position.resize(columns.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        layout.position[order[k]] = k;
        if (k > 0) layout.header += ',';
        std::string_view name = columns[order[k]];
        if (name.starts_with(summary_column::kMetaMark)) name.remove_prefix(1);
        put_field(layout.header, name);
    }
    layout.header += "\r\n";
    return layout;
}

namespace summary_column {
std::string molality(std::string_view species) { return std::string(species) + std::string(kMolalitySuffix); }
std::string recombined(std::string_view species) { return std::string(species) + std::string(kRecombinedSuffix); }
}  // namespace summary_column

namespace {

// 100 x (cations - anions) / (cations + anions); none when both are 0.
// None when both sums are 0 or either is not a finite number.
std::optional<double> balance_error(const ChargeSums& sums) {
    const double total = sums.cations + sums.anions;
    if (total == 0.0 || !std::isfinite(sums.cations) || !std::isfinite(sums.anions)) return std::nullopt;
    const double error = 100.0 * (sums.cations - sums.anions) / total;
    if (!std::isfinite(error)) return std::nullopt;
    return error;
}

}  // namespace

std::string balance_flag(const ChargeSums& sums) {
    const double total = sums.cations + sums.anions;
    if (!(total != 0.0) || !std::isfinite(total)) return "not computable";
    const double anions = sums.anions;
    const double difference = sums.cations - sums.anions;
    const double error = 100.0 * difference / total;
    if (anions < 3.0)
        return std::fabs(difference) > 0.2 ? "high (anions below 3 meq/kgw: difference above 0.2 meq/kgw)" : "";
    if (anions <= 10.0) return std::fabs(error) > 2.0 ? "high (anions 3-10 meq/kgw: error above 2 %)" : "";
    return std::fabs(error) > 5.0 ? "high (anions above 10 meq/kgw: error above 5 %)" : "";
}

ChargeBalance charge_balance(const ChargeSums& sums) {
    ChargeBalance b;
    b.cations = sums.cations;
    b.anions = sums.anions;
    b.error = balance_error(sums);
    b.flag = balance_flag(sums);
    return b;
}

ChargeBalance charge_balance(const ChargeSums& sums, const ChargeSums& with_water_ions) {
    ChargeBalance b = charge_balance(sums);
    b.error_with_water_ions = balance_error(with_water_ions);
    b.flag = balance_flag(with_water_ions);
    return b;
}

void add_charge_balance(SampleRecord& record, const ChargeBalance& balance) {
    const auto number = [](const std::optional<double>& v) { return v ? SummaryValue(*v) : SummaryValue(); };
    auto& c = record.columns;
    c.emplace_back(summary_column::kCations, balance.cations);
    c.emplace_back(summary_column::kAnions, balance.anions);
    c.emplace_back(summary_column::kBalanceError, number(balance.error));
    c.emplace_back(summary_column::kBalanceErrorWithWaterIons, number(balance.error_with_water_ions));
    c.emplace_back(summary_column::kBalanceFlag, balance.flag);
}

RenderedSample render(const SampleRecord& record) {
    RenderedSample out;
    // The sample's object, compact, written as its cells are: a member for
    // each column in order, the metadata after the sample, the details last.
    constexpr std::size_t kBytesPerCell = 48;
    out.json.reserve(kBytesPerCell * record.columns.size() + 16);
    out.reserve_cells(kBytesPerCell * record.columns.size());
    out.json = "{";
    std::unordered_set<std::string> taken;
    const bool different = all_different(record);
    std::array<char, 32> digits{};
    std::string renamed;
    std::string quoted;
    for (const auto& [column, value] : record.columns) {
        if (!different) renamed = unique_name(column, taken);
        const std::string_view name = different ? std::string_view(column) : std::string_view(renamed);
        const std::string_view text = cell_text(value, digits);
        put_key(out.json, name);
        put_value(out.json, value, text);
        if (needs_quotes(text)) {
            quoted.clear();
            put_field(quoted, text);
            out.add_cell(name, quoted);
        } else {
            out.add_cell(name, text);
        }
        if (name == summary_column::kSample && !record.meta.empty()) put_meta(record.meta, out, taken, different);
    }
    if (record.details) {
        put_key(out.json, different ? std::string("details") : unique_name("details", taken));
        put_json(out.json, *record.details, -1, 0);
    }
    out.json += '}';
    return out;
}

void Summary::add(RenderedSample sample) {
    Row row;
    row.ends.reserve(sample.cell_count());
    sample.for_each_cell([&](std::string_view name, std::string_view field) {
        const auto [at, added] = column_index_.try_emplace(std::string(name), columns_.size());
        if (added) columns_.emplace_back(name);
        row.fields += field;
        row.ends.emplace_back(static_cast<std::uint32_t>(at->second), static_cast<std::uint32_t>(row.fields.size()));
    });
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
    const CsvLayout layout = csv_layout(columns_);
    out(layout.header);
    std::string line;
    std::vector<std::string_view> cells(columns_.size());
    for (const Row& row : rows_) {
        std::fill(cells.begin(), cells.end(), std::string_view{});
        std::uint32_t from = 0;
        for (const auto& [column, end] : row.ends) {
            cells[layout.position[column]] = std::string_view(row.fields).substr(from, end - from);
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

std::string Summary::json_start(std::string_view program, std::string_view version) const {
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
        {std::string(summary_column::kBalanceErrorWithWaterIons), "per cent"},
        {summary_column::recombined("NAME"), "mol per kg of water, after the gas was added or subtracted"},
    };
    doc["charge_balance"] = {
        {"formula", "100 * (cations - anions) / (cations + anions)"},
        {"cations", "1000 * sum of charge * molality over the species of positive charge"},
        {"anions", "1000 * sum of |charge| * molality over the species of negative charge"},
        {"species", "the converted species of the report's table; additional species are not in it"},
        {"with H+ and OH-",
         "the same with H+ = 10^-pH and OH- = 10^(pH - 14) mol/kgw added where the table does not hold them "
         "(activity coefficients taken as 1, the ion product of water as 10^-14)"},
        {"flag",
         "judges the balance with H+ and OH- by the bands of Standard Methods 1030E on the anion sum: below 3 "
         "meq/kgw the difference cations - anions within 0.2 meq/kgw, from 3 to 10 meq/kgw the error within 2 per "
         "cent, above 10 meq/kgw within 5 per cent; \"high (...)\" names the band failed, \"not computable\" when "
         "the sums give no error, empty when acceptable"},
    };
    for (const auto& [key, value] : described_) doc[key] = *value;
    // The samples come last, one to a line, each compact: the document stays
    // readable, a line-oriented tool can take it sample by sample, and a
    // batch can write it as its samples come.
    doc["samples"] = Json::array();
    const std::string head = json_text(doc, 2);
    return head.substr(0, head.rfind("[]")) + "[";
}

std::string_view Summary::json_sample_separator(std::size_t k) { return k == 0 ? "\n    " : ",\n    "; }

std::string Summary::json_sample(std::size_t k, std::string_view object) {
    return std::string(json_sample_separator(k)) + std::string(object);
}

std::string Summary::json_end(std::size_t samples, const nlohmann::ordered_json* ending) {
    std::string out = samples == 0 ? "]" : "\n  ]";
    if (ending) {
        for (auto it = ending->begin(); it != ending->end(); ++it) {
            out += ",\n  ";
            put_string(out, it.key());
            out += ": ";
            put_json(out, it.value(), 2, 1);
        }
    }
    return out + "\n}\n";
}

void Summary::write_json(std::string_view program, std::string_view version,
                         const std::function<void(std::string_view)>& out) const {
    out(json_start(program, version));
    for (std::size_t k = 0; k < objects_.size(); ++k) out(json_sample(k, objects_[k]));
    out(json_end(objects_.size(), nullptr));
}

std::shared_ptr<const nlohmann::ordered_json> incomplete_entry(const std::string& why, std::size_t samples_run,
                                                               std::size_t samples_failed,
                                                               std::size_t first_row_not_run) {
    auto j = std::make_shared<Json>();
    (*j)["incomplete"] = {{"why", why},
                          {"samples run", samples_run},
                          {"samples failed", samples_failed},
                          {"first row not run", first_row_not_run}};
    return j;
}

void Summary::describe(std::string key, std::shared_ptr<const nlohmann::ordered_json> value) {
    described_.emplace_back(std::move(key), std::move(value));
}

}  // namespace halmor
