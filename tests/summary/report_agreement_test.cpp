// The summary against the report the same run wrote: every row of
// HALOUT.DAT's species tables (the water, and the water with its gas) has its
// column in the summary with the figure printed, every molality column has
// its row, the charge balance is the report's, and the unit is the water's,
// whatever unit the gas was typed in. The water in each of its five units,
// with gas in each of its two units, added and subtracted; and the single
// run's --summary of the program as a process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/runner.hpp"
#include "io/console.hpp"
#include "support/harness.hpp"
#include "support/process.hpp"
#include "support/text.hpp"
#include "support/paths.hpp"

namespace halmor::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A species table of the report: (name field, molality field) of each row.
using Rows = std::vector<std::pair<std::string, std::string>>;

// The rows after the line holding `after`: the first non-blank line on, up to
// the next blank line. Rows are (6X,A8,nX,3(E11.5,4X)) with the molality in
// the third number field, which starts at `molality_at`.
Rows table_after(const std::vector<std::string>& report, std::string_view after, std::size_t molality_at,
                 std::string_view rule = "") {
    Rows rows;
    std::size_t k = 0;
    while (k < report.size() && report[k].find(after) == std::string::npos) ++k;
    if (!rule.empty())
        while (k < report.size() && !report[k].starts_with(rule)) ++k;
    ++k;
    while (k < report.size() && report[k].empty()) ++k;
    for (; k < report.size() && !report[k].empty(); ++k) {
        EXPECT_GE(report[k].size(), molality_at + 11) << report[k];
        rows.emplace_back(report[k].substr(6, 8), report[k].substr(molality_at, 11));
    }
    return rows;
}

// The same rows from the summary's columns NAME + suffix: the name as the A8
// field shows it, the molality in the E11.5 form.
Rows columns_with(const Json& sample, std::string_view suffix) {
    Rows rows;
    for (const auto& [column, value] : sample.items()) {
        if (!column.ends_with(suffix)) continue;
        const std::string name = column.substr(0, column.size() - suffix.size());
        rows.emplace_back(pad(name, 8), e_field(value.get<double>(), 11, 5));
    }
    return rows;
}

Rows sorted(Rows r) {
    std::sort(r.begin(), r.end());
    return r;
}

// The summary's sample against the report: both ways, and the balance.
void expect_agrees(const Json& sample, const std::string& halout, std::string_view unit, bool gas) {
    const std::vector<std::string> report = lines_of(halout);
    EXPECT_EQ(sample.at("unit"), unit);
    const Rows water = table_after(report, "Water expressed in kilograms except in first column", 47);
    ASSERT_FALSE(water.empty());
    EXPECT_EQ(sorted(columns_with(sample, " (mol/kgw)")), sorted(water));
    // The report's recombined table calls slots 5 to 7 by the forms of the
    // stoichiometries; the summary keeps the database's names (examples/README.md:
    // HCO3-, HS- and SiO2(aq)), those of its water columns.
    Rows recombined = table_after(report, "Aqueous species with gases", 46, "  +++");
    for (auto& [name, molality] : recombined)
        if (name == "SiO2    ") name = "SiO2(aq)";
    EXPECT_EQ(recombined.empty(), !gas);
    EXPECT_EQ(sorted(columns_with(sample, " (mol/kgw, recombined)")), sorted(recombined));

    // The report's balance sums charge x moles; the summary's is in meq per kg
    // of water, so kw (the water's moles column, in kilograms) times it.
    double kw = 0.0;
    double balance = 0.0;
    for (const std::string& l : report) {
        if (l.starts_with("      H2O     ") && kw == 0.0) kw = std::stod(l.substr(32, 11));
        if (l.starts_with("    Charge balance:")) balance = std::stod(l.substr(36));
    }
    // Every flag is a text, "" when it is clear: the charge balance's as the
    // geothermometers'.
    for (const auto& [column, value] : sample.items()) {
        if (column.ends_with(" flag")) {
            EXPECT_TRUE(value.is_string()) << column;
        }
    }
    EXPECT_TRUE(sample.contains("charge balance flag"));
    const double cations = sample.at("cations (meq/kgw)");
    const double anions = sample.at("anions (meq/kgw)");
    EXPECT_NEAR(kw * (cations - anions) / 1000.0, balance,
                1e-4 * std::fabs(balance) + 1e-12 * (cations + anions) * kw);
}

struct TableWater {
    const char* unit;
    const char* cells;  // density, H+, H2O, Cl-, SO4--, HCO3-, carbonate_as, SiO2(aq), silica_as, Na+, K+, Ca++, Mg++
};
const TableWater kWaters[] = {
    {"ppm", ",,,1620,38,95,HCO3,685,SiO2,1000,165,18.5,0.03"},
    {"ppt", ",,,1.62,0.038,0.095,CO2,0.685,SiO2,1.0,0.165,0.0185,0.00003"},
    {"percent", ",,,0.162,0.0038,0.0095,HCO3,0.0685,Si,0.1,0.0165,0.00185,0.000003"},
    {"moles", ",2.5e-9,0.98,0.045,0.0004,0.0015,HCO3,0.011,SiO2,0.043,0.0042,0.00046,1.2e-6"},
    {"mg/l", "1.02,,,1650,39,97,HCO3,700,SiO2,1020,168,18.9,0.03"},
};

struct Gas {
    const char* unit;
    const char* cells;  // gas:CO2, gas:H2S, gas:N2, gas_unit, gas_weight_fraction, gas_h2o_mole_fraction, gas_h2o_kg
};
const Gas kGases[] = {
    {"molpct", "95.5,3.0,1.5,molpct,0.05,0.98,"},
    {"moles", "0.8,0.02,0.01,moles,0.01,,0.5"},
};

TEST(ReportAgreement, EveryWaterUnitWithEveryGasUnitAddedAndSubtracted) {
    std::string table =
        "sample,unit,density,H+,H2O,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,pH,temp_C,"
        "gas:CO2,gas:H2S,gas:N2,gas_unit,gas_weight_fraction,gas_h2o_mole_fraction,gas_h2o_kg,gas_mode\n";
    struct Case {
        std::string sample, unit;
    };
    std::vector<Case> cases;
    for (const TableWater& w : kWaters)
        for (const Gas& g : kGases)
            for (const char* mode : {"add", "subtract"}) {
                std::string sample = std::string(w.unit) + "-" + g.unit + "-" + mode;
                std::replace(sample.begin(), sample.end(), '/', '-');
                table += sample + "," + w.unit + "," + w.cells + ",7.2,90," + g.cells + "," + mode + "\n";
                cases.push_back({sample, w.unit});
            }
    Scratch dir;
    dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
    dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
    dir.put("samples.csv", table);
    io::ScriptConsole console("");
    BatchOptions o;
    o.dir = dir.fd();
    o.table = "samples.csv";
    o.out = "out";
    ASSERT_EQ(run_batch(o, console), 0) << console.err;

    const Json summary = Json::parse(read_file(dir.path() / "out" / "summary.json"));
    const Json& samples = summary.at("samples");
    ASSERT_EQ(samples.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].sample);
        EXPECT_EQ(samples[k].at("sample"), cases[k].sample);
        EXPECT_EQ(samples[k].at("status"), "ok");
        expect_agrees(samples[k], read_file(dir.path() / "out" / cases[k].sample / "HALOUT.DAT"), cases[k].unit, true);
    }
}

// The answers of an example file up to the line that starts with `end` (not
// included), or from the line that starts with `begin` on to it (included).
std::string answers_between(const std::string& file, std::string_view begin, std::string_view end, bool include_end) {
    std::string out;
    bool in = begin.empty();
    for (const std::string& l : lines_of(read_file(kExamples / "answers" / file))) {
        if (!in && l.starts_with(begin)) in = true;
        if (in && l.starts_with(end)) {
            if (include_end) out += l + "\n";
            return out;
        }
        if (in) out += l + "\n";
    }
    ADD_FAILURE() << end << " not found in " << file;
    return out;
}

// A single run's summary names the water's unit and lists H+ where the report
// does: a ppm water with its gas in moles, a moles water with its gas in mole
// per cent.
TEST(ReportAgreement, TheSummaryOfOneRunIsThatOfItsReport) {
    const std::string moles_with_molpct_gas =
        answers_between("moles-h.txt", "", "N           no gas analysis", false) +
        answers_between("gas-add-molpct.txt", "Y           there is a gas analysis", "1           add the gas", true) +
        "0           no run file\n";
    const struct {
        std::string answers, unit;
    } cases[] = {
        {read_file(kExamples / "answers" / "gas-subtract-moles.txt"), "ppm"},
        {moles_with_molpct_gas, "moles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        Scratch dir;
        dir.put("KESTOBAN.QVN", read_file(kExamples / "KESTOBAN.QVN"));
        dir.put("GAS.STO", read_file(kExamples / "GAS.STO"));
        ProcessSetup setup(c.answers);
        setup.args = {"--summary", "s.json"};
        const ProcessResult r = run_process(dir.path().string(), setup);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        const Json summary = Json::parse(dir.get("s.json"));
        ASSERT_EQ(summary.at("samples").size(), 1u);
        const Json& sample = summary.at("samples")[0];
        expect_agrees(sample, dir.get("HALOUT.DAT"), c.unit, true);
        EXPECT_EQ(sample.contains("H+ (mol/kgw)"), c.unit == "moles");
    }
}

}  // namespace
}  // namespace halmor::test
