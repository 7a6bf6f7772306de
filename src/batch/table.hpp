// A table of water analyses, one sample per row, turned into the answer
// script that a person would type in the dialogue for each sample. It reads
// only the bytes and the catalogue it is handed, and writes nothing. The
// table is read as a stream, a row at a time, so that a batch holds a few
// rows, never the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "batch/lab_cells.hpp"
#include "interpret/reservoir.hpp"
#include "model/analysis_units.hpp"
#include "summary/run_summary.hpp"

namespace halmor::batch {

// What the data files of the run offer, as the dialogue will show it.
struct DataCatalogue {
    // slot_names[i - 1] is the name the dialogue prompts for slot i, i = 1..n:
    // KESTOBAN.QVN's name without its trailing blanks, or the fixed name of
    // slots 19, 20, 24 and 25 (Au+, Hg++, Sb+++, As+++); n is the number of
    // component lines the database has from its H+ line on, at most 70.
    std::vector<std::string> slot_names;
    // slot_weights[i - 1] and slot_charges[i - 1]: the formula weight (g/mol)
    // and the charge of slot i as a run takes them; form_weights[k - 1] the
    // weight of the k-th alternative form of slots 5 to 7 (CO3 ... Si). A
    // unit that needs a weight the catalogue does not give refuses the cell.
    std::vector<double> slot_weights;
    std::vector<double> slot_charges;
    std::vector<double> form_weights;
    // gas_names[j - 1] is GAS.STO's name of gas slot j without its trailing
    // blanks; gas slot 1 is the H2O gas, which the dialogue never prompts.
    std::vector<std::string> gas_names;
    // gas_slots[j - 1] holds the component slots named by the terms of gas j.
    std::vector<std::vector<int>> gas_slots;
};

// How a run file is wanted: not at all, the .DAT file, or the .DAT file and
// its .GAS variant of the recombined fluid.
enum class RunFile { No, Yes, Gas };

// One sample that can run: its answer script and what the summary needs.
struct Job {
    int row = 0;                    // spreadsheet row; the header is row 1
    std::string sample;             // the sample name as written
    std::string folder;             // the name of its folder, safe on every file system
    std::string answers;            // the answer script, every line ending in LF
    std::optional<WaterUnit> unit;  // none only for a gas-only row that names no unit
    bool has_gas = false;           // the row holds a gas analysis
    bool gas_only = false;          // gas calculations only: no water analysis, no run files
    RunFile derrun = RunFile::No;
    RunFile pluvrun = RunFile::No;
    // Where the discharge was separated (a separation pressure or temperature
    // column), and its enthalpy when given; the steam fraction from it.
    std::optional<Separator> separator;
    std::optional<double> discharge_enthalpy;  // kJ/kg
    std::optional<double> steam_fraction;      // max(0, y) of the enthalpy at the separator
    // What the summary shows of the row beside its figures.
    TableNotes notes;
    // The component slots the row gives no amount for (a blank cell, or no
    // column for it), and those below detection typed as 0: typed as 0 in the
    // dialogue, they count as not analysed in the figures.
    std::vector<int> not_analysed;
    // Of these, the slots below detection, each with its cell ("<0.01", "n.d.").
    std::vector<std::pair<int, std::string>> below_detection_slots;
};

// A row that cannot run; the other rows go on.
struct RowError {
    int row = 0;
    std::string sample;  // the sample cell as written; empty when it is blank
    std::string unit;    // the unit's name when the unit cell names one, else the cell as written
    std::string column;  // the column at fault, as headed
    std::string message;
    // Faults of further cells of the row: column and message each.
    std::vector<std::pair<std::string, std::string>> more;
};

// A fault of the table as a whole: no row of it runs.
struct TableError {
    int row = 0;         // spreadsheet row; 1 for the header
    std::string column;  // empty when the fault lies in no one column
    std::string message;
};

using RowResult = std::variant<Job, RowError>;

// The bytes of a table, read in pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes into buf; 0 at the end of the table. A Failure when the
    // read fails.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
};

// A table held whole as text.
class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t read(char* buf, std::size_t n) override;

private:
    std::string_view text_;
};

// A sample row as read, before it is worked out.
struct TableRow {
    int row = 0;                     // spreadsheet row; the header is row 1
    std::vector<std::string> cells;  // the cells under the header's columns
    int beyond = -1;                 // the first column past the header's that holds a value, or -1
    int repeated_from = 0;           // for a sample name an earlier row has: that row; else 0
};

// Names, each once, with the row that has it first; a few bytes a name beyond
// the name itself, so that a table of a million rows keeps them in some
// 20 MB: the names one after the other in one block of text, and a table of
// their places in it.
class NameRows {
public:
    // The row that has the name first: `row` when it is new.
    int first_row(std::string_view name, int row);

private:
    std::string_view name_at(std::uint32_t at) const;
    int row_at(std::uint32_t at) const;
    void grow();

    std::string text_;                  // each name: its length (1 byte), its row (4 bytes), its bytes
    std::vector<std::uint32_t> slots_;  // a name's place in text_ plus 1; 0 for none
    std::size_t count_ = 0;
};

// The table read a row at a time: the header when it is made, checked
// against the catalogue; then the sample rows in table order. Rows whose
// cells are all blank are no samples and are skipped. A cell is at most
// 64 KiB, a row 1 MiB, a header 65,536 columns: the reading stops at a row
// beyond them, as at a row that is not valid CSV.
class TableReader {
public:
    static constexpr std::size_t kCellLimit = std::size_t{64} * 1024;
    static constexpr std::size_t kRowLimit = std::size_t{1024} * 1024;
    static constexpr std::size_t kColumnLimit = std::size_t{64} * 1024;

    // How cells are read: the separator (0: found from the table's first
    // line), and how a value below detection is typed.
    struct Options {
        char separator = 0;
        BelowDetectionRule below_detection = BelowDetectionRule::Zero;
    };

    // Reads up to the end of the header. A Failure when the source fails.
    TableReader(ByteSource& source, DataCatalogue data, Options options);
    TableReader(ByteSource& source, DataCatalogue data) : TableReader(source, std::move(data), Options{}) {}
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Faults of the table as a whole, found in its header; when there are
    // any, no row is read.
    const std::vector<TableError>& header_errors() const;
    // The next sample row, or none at the end of the table or where the
    // reading stopped. A repeated sample name is found here, in table order.
    std::optional<TableRow> next();
    // Why the reading stopped before the end of the table: the row, the
    // column when one is at fault, and what is wrong; none otherwise.
    const std::optional<TableError>& stopped() const;
    // The spreadsheet row after the last row handed out by next(): where the
    // rows not yet handed out begin.
    int next_row() const;
    // A row worked out: its job or its error. The reader is not changed, so
    // several threads may call this at once.
    RowResult work_out(const TableRow& row) const;

    struct Shape;  // the header's columns, checked against the catalogue
    struct Reading;

private:
    std::unique_ptr<Shape> shape_;
    std::unique_ptr<Reading> reading_;
    NameRows first_row_of_name_;  // by the name in lower case
    std::optional<TableError> stopped_;
    int next_row_ = 2;
};

// The table read whole: its faults, or its sample rows.
class Table {
public:
    Table(std::string_view csv, DataCatalogue data, TableReader::Options options = {});

    // Faults of the whole table (in its header, or where its reading
    // stopped); when there are any, the table has no rows.
    const std::vector<TableError>& errors() const;
    // The sample rows, in table order.
    std::size_t size() const;
    // Sample row k (0-based) worked out: its job or its error. The table is
    // not changed, so several threads may call this at once.
    RowResult row(std::size_t k) const;
    // Every sample row worked out, in table order.
    std::vector<RowResult> rows() const;

    struct Impl;

private:
    std::shared_ptr<const Impl> impl_;
};

// The names a batch gives the files it writes beside the sample folders (the
// summary, the figures of --plot), and the marker that shows a folder to be
// a batch's; a sample may be named none of them, in any case.
inline constexpr std::string_view kSummaryCsvName = "summary.csv";
inline constexpr std::string_view kSummaryJsonName = "summary.json";
inline constexpr std::string_view kBatchMarkerName = ".halmor-batch";
inline constexpr std::array<std::string_view, 6> kBatchFileNames{
    kSummaryCsvName, kSummaryJsonName, "na-k-mg.svg", "cl-so4-hco3.svg", "temperatures.svg", kBatchMarkerName};

}  // namespace halmor::batch
