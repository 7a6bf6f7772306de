// The summary of many runs: one row (CSV) or one object (JSON) per sample,
// with the figures of each run's report, and the charge balance worked out
// from the report's molalities. Pure: the texts are returned, not written.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/reported.hpp"

namespace halmor {

// A cell of the summary: blank, a number, or text.
using SummaryValue = std::variant<std::monostate, double, std::string>;

// One sample: its cells by column name, in the order the caller gives them,
// and details that only the JSON carries.
struct SampleRecord {
    std::vector<std::pair<std::string, SummaryValue>> columns;
    // A JSON object put under "details" in the sample's JSON object, such as
    // the reasons of each figure; none when null.
    std::shared_ptr<nlohmann::ordered_json> details;
    // The cells that are not chemistry (a batch table's metadata), as headed
    // and as written: in the CSV right after the sample, in the JSON as an
    // object "meta" keyed by the heading without a "meta:" in front.
    std::vector<std::pair<std::string, std::string>> meta;
};

// Column names shared by the driver and the summary.
namespace summary_column {
inline constexpr std::string_view kSample = "sample";
inline constexpr std::string_view kStatus = "status";
inline constexpr std::string_view kUnit = "unit";
inline constexpr std::string_view kWarnings = "warnings";
inline constexpr std::string_view kInputUnits = "input units";
// A rendered cell whose column name begins with this byte (which no heading
// holds) is a metadata column: placed after the sample, named without it.
inline constexpr char kMetaMark = '\x01';
inline constexpr std::string_view kPH = "pH";
inline constexpr std::string_view kTempC = "temp_C";
inline constexpr std::string_view kDensity = "density (g/cm3)";
inline constexpr std::string_view kCations = "cations (meq/kgw)";
inline constexpr std::string_view kAnions = "anions (meq/kgw)";
inline constexpr std::string_view kBalanceError = "charge balance error (%)";
inline constexpr std::string_view kBalanceErrorWithWaterIons = "charge balance error with H+ and OH- (%)";
inline constexpr std::string_view kBalanceFlag = "charge balance flag";
// After a gas: the recombined molalities that came out negative ("" when none).
inline constexpr std::string_view kRecombinedFlag = "recombined flag";
// "NAME (mol/kgw)": the molality of a species of the report's table.
std::string molality(std::string_view species);
// "NAME (mol/kgw, recombined)": its molality after the gas was added or subtracted.
std::string recombined(std::string_view species);
}  // namespace summary_column

struct ChargeBalance {
    double cations = 0.0;         // meq per kg of water: 1000 x sum of charge x molality, charge > 0
    double anions = 0.0;          // meq per kg of water: the same for charge < 0, as a positive figure
    std::optional<double> error;  // 100 x (cations - anions) / (cations + anions); none when both are 0
    // The same with H+ and OH- added from the pH where not typed; none when
    // not worked out.
    std::optional<double> error_with_water_ions;
    std::string flag;  // "" when acceptable; see balance_flag
};

// The balance of the sums of the report's rows; the flag judges these sums.
ChargeBalance charge_balance(const ChargeSums& sums);
// The same, with the error and the flag also of the sums with H+ and OH-.
ChargeBalance charge_balance(const ChargeSums& sums, const ChargeSums& with_water_ions);

// The flag of a balance by the bands of standard practice (Standard Methods
// 1030E) on the anion sum: below 3 meq/kgw the difference cations - anions
// may be 0.2 meq/kgw either way, from 3 to 10 meq/kgw the error 2 per cent,
// above 10 meq/kgw 5 per cent. "" when within its band; else "high" and the
// band it failed ("high (anions 3-10 meq/kgw: error above 2 %)"); "not
// computable" when the sums give no error (both zero, or not finite).
std::string balance_flag(const ChargeSums& sums);

// The charge-balance cells, appended to a record: the sums, the error and
// the error with H+ and OH- (blank when there is none), and the flag. A flag
// is a text in every column of flags, "" when it is clear: empty in the CSV,
// "" in the JSON.
void add_charge_balance(SampleRecord& record, const ChargeBalance& balance);

// A number as the summary writes it, in the CSV and in the JSON's texts: its
// shortest digits (std::to_chars); NaN, Inf and -Inf for the numbers that
// are not finite, as the report's fields write them.
std::string number_text(double v);

// The CSV's header line for columns given in order of first appearance (the
// fixed ones first, then the molalities, the charge balance and the
// recombined molalities, each group in order of first appearance, then any
// others), with CR LF; and for each column its place in the line.
struct CsvLayout {
    std::string header;
    std::vector<std::size_t> position;
};
CsvLayout csv_layout(const std::vector<std::string>& columns);

// A sample as the summary keeps it: each cell as its column's name and its
// CSV field, and its JSON object as compact text. Made apart from the Summary
// (a batch's worker threads make them), so the summary holds text, not a tree
// per sample; the cells are one block of text, not a string each.
class RenderedSample {
public:
    void add_cell(std::string_view name, std::string_view field) {
        put_size(name.size());
        put_size(field.size());
        cells_ += name;
        cells_ += field;
        ++cells_count_;
    }
    // f(name, field) for each cell, in order.
    template <class F>
    void for_each_cell(F f) const {
        const std::string_view all = cells_;
        std::size_t at = 0;
        while (at < all.size()) {
            const std::size_t name = size_at(at);
            const std::size_t field = size_at(at + kSizeBytes);
            at += 2 * kSizeBytes;
            f(all.substr(at, name), all.substr(at + name, field));
            at += name + field;
        }
    }
    std::size_t cell_count() const { return cells_count_; }
    // Room for cells of about this many bytes in all.
    void reserve_cells(std::size_t bytes) { cells_.reserve(bytes); }

    std::string json;

private:
    static constexpr std::size_t kSizeBytes = sizeof(std::uint32_t);
    void put_size(std::size_t n) {
        const auto v = static_cast<std::uint32_t>(n);
        char bytes[kSizeBytes];
        std::memcpy(bytes, &v, kSizeBytes);
        cells_.append(bytes, kSizeBytes);
    }
    std::size_t size_at(std::size_t at) const {
        std::uint32_t v = 0;
        std::memcpy(&v, cells_.data() + at, kSizeBytes);
        return v;
    }
    std::string cells_;
    std::size_t cells_count_ = 0;
};

// Renders a sample; any texts will do (a column name that appears twice in
// the sample takes " #2" after it).
RenderedSample render(const SampleRecord& record);

// summary.json's entry after the samples of a batch that did not read its
// table to the end: why, the samples run and failed, the first row not run.
std::shared_ptr<const nlohmann::ordered_json> incomplete_entry(const std::string& why, std::size_t samples_run,
                                                               std::size_t samples_failed,
                                                               std::size_t first_row_not_run);

class Summary {
public:
    // Adds a sample after the ones already added (rendered here, or before).
    void add(const SampleRecord& record) { add(render(record)); }
    void add(RenderedSample sample);

    // The CSV text: a header of every column used, the fixed ones first, then
    // the molalities, the charge balance and the recombined molalities (each
    // group in order of first appearance), then any others; one row per sample.
    std::string csv() const;
    // The same, handed out in pieces (a line at a time), so that a file can
    // take it without the whole text in memory.
    void write_csv(const std::function<void(std::string_view)>& out) const;
    // An entry of the JSON document beside the samples (what every sample's
    // figures share, such as the equations of the geothermometers).
    void describe(std::string key, std::shared_ptr<const nlohmann::ordered_json> value);
    // The JSON text: program, version, units, the charge-balance formula, the
    // described entries, and the samples in the order added, one to a line.
    std::string json(std::string_view program, std::string_view version) const;
    void write_json(std::string_view program, std::string_view version,
                    const std::function<void(std::string_view)>& out) const;

    // The JSON document in the three pieces a writer that streams its samples
    // puts one after the other: the start, up to the samples' opening
    // bracket; the k-th sample's object (0-based); the end after the last of
    // n samples, with the entries of ending (an object; none when null) after
    // the samples.
    std::string json_start(std::string_view program, std::string_view version) const;
    static std::string json_sample(std::size_t k, std::string_view object);
    // What comes before the k-th sample's object: json_sample without the object.
    static std::string_view json_sample_separator(std::size_t k);
    static std::string json_end(std::size_t samples, const nlohmann::ordered_json* ending);

private:
    std::vector<std::string> columns_;  // every column, in order of first appearance
    std::unordered_map<std::string, std::size_t> column_index_;
    // Per sample: its fields one after the other, and for each its column and
    // where it ends in them.
    struct Row {
        std::string fields;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
    };
    std::vector<Row> rows_;
    std::vector<std::string> objects_;  // the samples' JSON objects
    std::vector<std::pair<std::string, std::shared_ptr<const nlohmann::ordered_json>>> described_;
};

}  // namespace halmor
