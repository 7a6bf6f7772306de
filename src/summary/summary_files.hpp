// The summary of a batch, written as its samples come: summary.json's text
// goes to a hidden new file sample by sample, each sample's CSV fields to a
// hidden spool (the CSV's header names every column used, which is known
// only at the end); at the end summary.csv is written from the spool, and
// both files are renamed into place, complete. Memory holds the names of the
// columns, never the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "summary/summary.hpp"

namespace halmor {

class SummaryFiles {
public:
    // Starts both files in the folder dir, the JSON with the entries the
    // summary describes (its samples are not taken). error() tells whether
    // they could be made.
    SummaryFiles(int dir, const Summary& described, std::string_view program, std::string_view version);
    ~SummaryFiles();
    SummaryFiles(const SummaryFiles&) = delete;
    SummaryFiles& operator=(const SummaryFiles&) = delete;

    // The next sample, after the ones added. errno of the first write that
    // failed, now or before, or 0.
    int add(const RenderedSample& sample);
    // Ends the JSON (with the entries of ending after the samples; none when
    // null), writes the CSV from the spool, and renames both into place under
    // their names; after a failure neither is left. errno, or 0.
    int finish(const nlohmann::ordered_json* ending, const std::string& csv_name, const std::string& json_name);
    // errno of the first failure so far, or 0.
    int error() const { return error_; }
    std::size_t samples() const { return samples_; }

private:
    struct Out {
        int fd = -1;
        std::string block;
    };
    void put(Out& out, std::string_view bytes);
    void drain(Out& out);
    void fail(int err);
    int write_csv(int fd);
    // The column of a sample's k-th cell, added when new.
    std::uint32_t column_of(std::size_t k, std::string_view name);

    int dir_;
    Out json_;
    std::string json_name_;  // the hidden name of the JSON until it is complete
    Out spool_;
    std::vector<std::string> columns_;  // in order of first appearance
    // Looked up by a view of the name, without a string made of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> column_index_;
    // The k-th cell's column name (a key of column_index_) and column in the
    // sample added last.
    std::vector<std::pair<const std::string*, std::uint32_t>> recent_;
    std::size_t samples_ = 0;
    int error_ = 0;
};

}  // namespace halmor
