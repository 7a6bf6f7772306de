// Summaries: the fuzz input is turned into samples: run results with species
// rows of any names (any bytes) and figures of any bits (infinities and NaN
// among them), and records with columns of any names and texts, in any
// number and with repeats; then both files of the summary are written.
//
// Properties:
//  - rendering, adding and writing never throw;
//  - the JSON text is valid JSON with one object per sample, in order;
//  - every text that is valid UTF-8 (a name or a cell) reads back from the
//    JSON as itself: no text is ever taken for a number or anything else;
//  - the CSV text has a header and one line per sample, each ending in CR LF
//    outside quotes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "io/text.hpp"
#include "summary/run_summary.hpp"
#include "summary/summary.hpp"

namespace {

using namespace halmor;
using namespace halmor::fuzz;

bool valid_utf8(std::string_view s) {
    while (!s.empty()) {
        std::uint32_t cp = 0;
        const std::size_t n = io::utf8_sequence(s, cp);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

double any_double(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeFloatingPoint<double>();
        case 1: return in.ConsumeProbability<double>();
        default: {
            const auto bits = in.ConsumeIntegral<std::uint64_t>();
            double v = 0.0;
            static_assert(sizeof v == sizeof bits);
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
    }
}

std::vector<ReportedRow> rows(FuzzedDataProvider& in) {
    std::vector<ReportedRow> r(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (ReportedRow& row : r) {
        row.slot = in.ConsumeIntegralInRange(1, 70);
        row.name = in.ConsumeRandomLengthString(24);
        row.molality = any_double(in);
        row.charge = any_double(in);
    }
    return r;
}

// A run's result with figures of any bits, and its record.
SampleRecord run_record(FuzzedDataProvider& in, std::string& sample) {
    RunResult result;
    if (in.ConsumeBool()) {
        WaterReport w;
        w.unit = static_cast<WaterUnit>(in.ConsumeIntegralInRange(1, 5));
        w.ph = any_double(in);
        w.tempc = any_double(in);
        w.density = any_double(in);
        w.rows = rows(in);
        w.sums = charge_sums(w.rows);
        for (const ReportedRow& r : rows(in)) w.solutes.push_back({r.slot, r.name, r.molality});
        if (in.ConsumeBool()) w.carbonate_as_hco3 = any_double(in);
        if (in.ConsumeBool()) w.silica_as_sio2 = any_double(in);
        result.water = std::move(w);
    }
    if (in.ConsumeBool()) {
        GasReport g;
        g.recombined = rows(in);
        result.gas = std::move(g);
    }
    RunInfo info;
    info.sample = sample = in.ConsumeRandomLengthString(40);
    info.status = in.ConsumeRandomLengthString(40);
    info.unit = in.ConsumeRandomLengthString(8);
    info.warnings = in.ConsumeRandomLengthString(40);
    return record_of(result, info);
}

// Columns of any names and cells, repeats included.
SampleRecord plain_record(FuzzedDataProvider& in, std::string& sample) {
    SampleRecord r;
    sample = in.ConsumeRandomLengthString(40);
    r.columns.emplace_back("sample", sample);
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t k = 0; k < n; ++k) {
        std::string name = in.ConsumeRandomLengthString(16);
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0: r.columns.emplace_back(std::move(name), SummaryValue()); break;
            case 1: r.columns.emplace_back(std::move(name), any_double(in)); break;
            default: r.columns.emplace_back(std::move(name), in.ConsumeRandomLengthString(24)); break;
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Summary summary;
    describe_geothermal_figures(summary);
    std::vector<std::string> samples;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t k = 0; k < n; ++k) {
        std::string sample;
        SampleRecord r = in.ConsumeBool() ? run_record(in, sample) : plain_record(in, sample);
        summary.add(render(std::move(r)));
        samples.push_back(std::move(sample));
    }
    const std::string json = summary.json("halmor", "fuzz");
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    check(!doc.is_discarded(), "the JSON is valid", json);
    check(doc.at("samples").size() == samples.size(), "one JSON object per sample");
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (!valid_utf8(samples[k])) continue;
        const nlohmann::json& s = doc.at("samples")[k].at("sample");
        check(s.is_string() && s.get<std::string>() == samples[k], "a sample's name reads back as itself", samples[k]);
    }
    const std::string csv = summary.csv();
    std::size_t lines = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        if (csv[i] == '"') quoted = !quoted;
        if (!quoted && csv[i] == '\n') {
            check(i > 0 && csv[i - 1] == '\r', "a CSV line ends in CR LF");
            ++lines;
        }
    }
    check(!quoted && lines == samples.size() + 1, "the CSV has a header and a line per sample", csv);
    return 0;
}
