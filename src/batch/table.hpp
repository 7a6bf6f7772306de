// A table of water analyses, one sample per row, turned into the answer
// script that a person would type in the dialogue for each sample. Pure: it
// reads only the bytes and the catalogue it is handed, and writes nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "interpret/reservoir.hpp"
#include "model/analysis_units.hpp"

namespace halmor::batch {

// What the data files of the run offer, as the dialogue will show it.
struct DataCatalogue {
    // slot_names[i - 1] is the name the dialogue prompts for slot i, i = 1..n:
    // KESTOBAN.QVN's name without its trailing blanks, or the fixed name of
    // slots 19, 20, 24 and 25 (Au+, Hg++, Sb+++, As+++); n is the number of
    // component lines the database has from its H+ line on, at most 70.
    std::vector<std::string> slot_names;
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
    // The component slots the row gives no amount for: a blank cell, or no
    // column for it. Typed as 0 in the dialogue, they count as not analysed
    // in the summary (a cell holding 0 is analysed and absent).
    std::vector<int> not_analysed;
    // Where the discharge was separated (a separation pressure or temperature
    // column), and its enthalpy when given; the steam fraction from it.
    std::optional<Separator> separator;
    std::optional<double> discharge_enthalpy;  // kJ/kg
    std::optional<double> steam_fraction;      // max(0, y) of the enthalpy at the separator
};

// A row that cannot run; the other rows go on.
struct RowError {
    int row = 0;
    std::string sample;  // the sample cell as written; empty when it is blank
    std::string column;  // the column at fault, as headed
    std::string message;
};

// A fault of the table as a whole: no row of it runs.
struct TableError {
    int row = 0;         // spreadsheet row; 1 for the header
    std::string column;  // empty when the fault lies in no one column
    std::string message;
};

using RowResult = std::variant<Job, RowError>;

// The table read once: its header checked against the catalogue, its rows
// kept. Rows whose cells are all blank are no samples and are left out.
class Table {
public:
    Table(std::string_view csv, DataCatalogue data);

    // Faults of the whole table; when there are any, the table has no rows.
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

}  // namespace halmor::batch
