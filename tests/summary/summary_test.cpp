// The summary of many samples: the charge balance from charges and
// molalities worked by hand, the CSV text whole, and the JSON's shape and
// number digits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "summary/summary.hpp"
#include "summary/summary_files.hpp"
#include "support/harness.hpp"

namespace halmor::test {
namespace {

using Column = std::pair<std::string, SummaryValue>;

SampleRecord record(std::vector<Column> columns, std::string details = "") {
    SampleRecord r;
    r.columns = std::move(columns);
    if (!details.empty()) r.details = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::parse(details));
    return r;
}

TEST(ChargeBalance, SumsErrorAndFlagByHand) {
    struct Case {
        std::vector<std::pair<double, double>> species;  // charge, molality
        double cations;
        double anions;
        std::optional<double> error;
        const char* flag;
    };
    // Molalities in 1/1024 parts are exact in binary, so the figures are too:
    // 21 against 19 parts gives an error of 100 x 2 / 40 = exactly 5 (not
    // above 5, so no flag); 22 against 19 gives 100 x 3 / 41. The anions,
    // 19 x 1000 / 1024 = 18.55 meq/kgw and more, are in the band above 10
    // meq/kgw, where 5 per cent is allowed.
    const double part = 1.0 / 1024.0;
    const char* high5 = "high (anions above 10 meq/kgw: error above 5 %)";
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        // Charges count: Ca++ twice, SO4-- twice; water (charge 0) in neither sum.
        {{{1, 8 * part}, {2, 2 * part}, {-1, 10 * part}, {-2, 1 * part}, {0, 1.0}},
         12 * part * 1000, 12 * part * 1000, 0.0, ""},
        {{{1, 21 * part}, {-1, 19 * part}}, 21 * part * 1000, 19 * part * 1000, 5.0, ""},
        {{{1, 19 * part}, {-1, 21 * part}}, 19 * part * 1000, 21 * part * 1000, -5.0, ""},
        {{{1, 22 * part}, {-1, 19 * part}}, 22 * part * 1000, 19 * part * 1000, 300.0 / 41.0, high5},
        {{{1, 19 * part}, {-1, 22 * part}}, 19 * part * 1000, 22 * part * 1000, -300.0 / 41.0, high5},
        // Only one side: all of the error; no anions, so the band below 3
        // meq/kgw, where 11.7 meq/kgw of difference is far above 0.2.
        {{{3, 4 * part}}, 12 * part * 1000, 0.0, 100.0,
         "high (anions below 3 meq/kgw: difference above 0.2 meq/kgw)"},
        // No ion at all: no error to give.
        {{{0, 1.0}}, 0.0, 0.0, std::nullopt, "not computable"},
        {{}, 0.0, 0.0, std::nullopt, "not computable"},
        // A molality beyond the range of numbers (a million ppm of Cl-), or
        // one that is not a number: the sum is not a number either, and the
        // error is none, never NaN or infinite.
        {{{1, 1 * part}, {-1, inf}}, 1 * part * 1000, inf, std::nullopt, "not computable"},
        {{{1, inf}, {-1, inf}}, inf, inf, std::nullopt, "not computable"},
        {{{1, nan}, {-1, 1 * part}}, nan, 1 * part * 1000, std::nullopt, "not computable"},
    };
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        std::vector<ReportedRow> rows;
        for (const auto& [charge, molality] : c.species) rows.push_back({0, "", molality, charge});
        const ChargeBalance b = charge_balance(charge_sums(rows));
        EXPECT_TRUE(same(b.cations, c.cations)) << b.cations;
        EXPECT_TRUE(same(b.anions, c.anions)) << b.anions;
        ASSERT_EQ(b.error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_DOUBLE_EQ(*b.error, *c.error);
        }
        EXPECT_EQ(b.flag, c.flag);
        EXPECT_FALSE(b.error_with_water_ions.has_value());
    }
}

// The bands of Standard Methods 1030E on the anion sum, at their edges: below
// 3 meq/kgw the difference may be 0.2 meq/kgw, from 3 to 10 the error 2 %,
// above 10 the error 5 %. Errors worked by hand: 100 x d / (c + a).
TEST(ChargeBalance, FlagNamesTheBandItFailed) {
    const double inf = std::numeric_limits<double>::infinity();
    const char* band1 = "high (anions below 3 meq/kgw: difference above 0.2 meq/kgw)";
    const char* band2 = "high (anions 3-10 meq/kgw: error above 2 %)";
    const char* band3 = "high (anions above 10 meq/kgw: error above 5 %)";
    struct Case {
        double cations, anions;
        const char* flag;
    };
    const Case cases[] = {
        {2.9 + 0.15, 2.9, ""},     // 0.15 meq apart: within 0.2 (error 2.5 %, above 2 % but in band 1)
        {2.9 + 0.25, 2.9, band1},  // 0.25 meq apart
        {2.6, 2.9, band1},         // 0.3 below
        {0.05, 0.0, ""},           // only 0.05 meq/kgw of cations: within 0.2
        {3.1, 3.0, ""},            // 3 is band 2: 100 x 0.1 / 6.1 = 1.64 %
        {3.2, 3.0, band2},         // 100 x 0.2 / 6.2 = 3.23 %
        {10.3, 10.0, ""},          // 10 is band 2: 100 x 0.3 / 20.3 = 1.48 %
        {10.5, 10.0, band2},       // 100 x 0.5 / 20.5 = 2.44 %
        {11.0, 10.5, ""},          // band 3: 100 x 0.5 / 21.5 = 2.33 %
        {12.0, 10.5, band3},       // 100 x 1.5 / 22.5 = 6.67 %
        {inf, 10.0, "not computable"},
        {std::nan(""), 10.0, "not computable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cations) + " against " + std::to_string(c.anions));
        EXPECT_EQ(balance_flag({c.cations, c.anions}), c.flag);
    }
    // The flag judges the sums with H+ and OH- when they are given.
    const ChargeBalance b = charge_balance({10.0, 20.0}, {20.0, 20.0});
    EXPECT_DOUBLE_EQ(*b.error, -100.0 / 3.0);
    EXPECT_DOUBLE_EQ(*b.error_with_water_ions, 0.0);
    EXPECT_EQ(b.flag, "");
}

TEST(ChargeBalance, CellsOfARecord) {
    SampleRecord r;
    add_charge_balance(r, ChargeBalance{30.0, 10.0, 50.0, 40.0, "high"});
    add_charge_balance(r, ChargeBalance{0.0, 0.0, std::nullopt, std::nullopt, ""});
    ASSERT_EQ(r.columns.size(), 10u);
    EXPECT_EQ(r.columns[0].first, "cations (meq/kgw)");
    EXPECT_EQ(std::get<double>(r.columns[0].second), 30.0);
    EXPECT_EQ(r.columns[1].first, "anions (meq/kgw)");
    EXPECT_EQ(r.columns[2].first, "charge balance error (%)");
    EXPECT_EQ(std::get<double>(r.columns[2].second), 50.0);
    EXPECT_EQ(r.columns[3].first, "charge balance error with H+ and OH- (%)");
    EXPECT_EQ(std::get<double>(r.columns[3].second), 40.0);
    EXPECT_EQ(r.columns[4].first, "charge balance flag");
    EXPECT_EQ(std::get<std::string>(r.columns[4].second), "high");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.columns[7].second));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.columns[8].second));
    // A clear flag is the empty text, as every flag column has it: "" in the JSON too.
    EXPECT_EQ(std::get<std::string>(r.columns[9].second), "");
}

// Three samples: a full one, a failed one whose status needs quoting, and
// one that brings new columns of each group, given out of order.
Summary three_samples() {
    Summary s;
    s.add(record({
        {"sample", std::string("A")},
        {"status", std::string("ok")},
        {"unit", std::string("ppm")},
        {"pH", 8.65},
        {"temp_C", 20.0},
        {"density (g/cm3)", std::monostate{}},
        {summary_column::molality("H2O"), 1.0},
        {summary_column::molality("Cl-"), 0.1},
        {"cations (meq/kgw)", 100.0},
        {"anions (meq/kgw)", 100.0},
        {"charge balance error (%)", 0.0},
        {"charge balance flag", std::monostate{}},
    }));
    s.add(record({
        {"status", std::string("row 3, column Cl-: \"12a\" is not a number")},
        {"sample", std::string("B")},
    }));
    s.add(record({
        {"note", std::string(" x")},
        {summary_column::recombined("Cl-"), 0.5},
        {"charge balance flag", std::string("high")},
        {"charge balance error (%)", 60.0},
        {"anions (meq/kgw)", 0.025},
        {"cations (meq/kgw)", 0.1},
        {summary_column::molality("K+"), 1e-07},
        {summary_column::molality("Cl-"), 2.5e-05},
        {summary_column::molality("H2O"), 1.0},
        {"density (g/cm3)", 1.021},
        {"temp_C", 25.0},
        {"pH", 7.0},
        {"unit", std::string("mg/l")},
        {"status", std::string("ok")},
        {"sample", std::string("C")},
    }));
    return s;
}

TEST(Summary, CsvHeaderGroupsQuotingAndDigits) {
    const std::string expected =
        "sample,status,unit,pH,temp_C,density (g/cm3),H2O (mol/kgw),Cl- (mol/kgw),K+ (mol/kgw),"
        "cations (meq/kgw),anions (meq/kgw),charge balance error (%),charge balance flag,"
        "\"Cl- (mol/kgw, recombined)\",note\r\n"
        "A,ok,ppm,8.65,20,,1,0.1,,100,100,0,,,\r\n"
        "B,\"row 3, column Cl-: \"\"12a\"\" is not a number\",,,,,,,,,,,,,\r\n"
        "C,ok,mg/l,7,25,1.021,1,2.5e-05,1e-07,0.1,0.025,60,high,0.5,\" x\"\r\n";
    EXPECT_EQ(three_samples().csv(), expected);
    EXPECT_EQ(Summary().csv(), "\r\n");
}

TEST(Summary, JsonCarriesUnitsFormulaAndSamplesInOrder) {
    Summary s = three_samples();
    SampleRecord d;
    d.columns = {{"sample", std::string("D")},
                 {summary_column::molality("Na+"), std::numeric_limits<double>::infinity()},
                 {"pH", 0.30000000000000004}};
    d.details = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::parse(R"({"quartz": {"temp_C": 215.5, "used": true, "reason": "silica given", "rows": [1, 0.1]}})"));
    s.add(d);
    const std::string text = s.json("HALMOR", "1.0");

    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(j["program"], "HALMOR");
    EXPECT_EQ(j["version"], "1.0");
    for (const char* unit : {"temp_C", "density (g/cm3)", "NAME (mol/kgw)", "cations (meq/kgw)",
                             "anions (meq/kgw)", "charge balance error (%)", "NAME (mol/kgw, recombined)"})
        EXPECT_TRUE(j["units"].contains(unit)) << unit;
    const std::string formula = j["charge_balance"]["formula"];
    EXPECT_EQ(formula, "100 * (cations - anions) / (cations + anions)");
    EXPECT_NE(j["charge_balance"].dump().find("additional species are not in it"), std::string::npos);

    const auto& samples = j["samples"];
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0]["sample"], "A");
    EXPECT_EQ(samples[1]["sample"], "B");
    EXPECT_EQ(samples[2]["sample"], "C");
    // A sample holds its own columns, in the order given.
    EXPECT_EQ(samples[1].size(), 2u);
    EXPECT_EQ(samples[1].begin().key(), "status");
    EXPECT_TRUE(samples[0]["density (g/cm3)"].is_null());
    EXPECT_EQ(samples[0]["pH"].get<double>(), 8.65);
    EXPECT_EQ(samples[2]["K+ (mol/kgw)"].get<double>(), 1e-07);
    EXPECT_EQ(samples[3]["Na+ (mol/kgw)"], "Inf");
    EXPECT_EQ(samples[3]["details"]["quartz"]["temp_C"].get<double>(), 215.5);
    EXPECT_EQ(samples[3]["details"]["quartz"]["used"], true);
    EXPECT_EQ(samples[3]["details"]["quartz"]["rows"][1].get<double>(), 0.1);

    // The digits are the shortest that read back: 1 and 1e-07, not 1.0 or 1.0e-07.
    EXPECT_NE(text.find("\"H2O (mol/kgw)\":1,"), std::string::npos);
    EXPECT_NE(text.find("\"K+ (mol/kgw)\":1e-07,"), std::string::npos);
    EXPECT_NE(text.find("\"pH\":0.30000000000000004"), std::string::npos);
    EXPECT_NE(text.find("\"rows\":[1,0.1]"), std::string::npos);
    // One sample to a line.
    EXPECT_NE(text.find("\"samples\": [\n    {\"sample\":\"A\""), std::string::npos) << text;
}

// No text is taken for anything but text: one that begins with a private-use
// character (once the summary's own mark for numbers), quotes, commas and a
// line end in a cell, a column named twice, details that are no object.
TEST(Summary, AnyTextIsWrittenAsText) {
    Summary s;
    const std::string mark = "\xEE\x80\x80" "1";
    s.add(record({{"sample", mark}, {"status", std::string("a \"b\", c\nd")}, {"sample", std::string("B")}},
                 "{\"why\": \"\\ue000x\"}"));
    s.add(record({{"sample", std::string("C")}}, "[1, 2.5]"));
    const nlohmann::json j = nlohmann::json::parse(s.json("halmor", "1.0"));
    const nlohmann::json& one = j["samples"][0];
    EXPECT_EQ(one["sample"], mark);
    EXPECT_EQ(one["status"], "a \"b\", c\nd");
    EXPECT_EQ(one["sample #2"], "B");
    EXPECT_EQ(one["details"]["why"], "\xEE\x80\x80x");
    EXPECT_EQ(j["samples"][1]["details"], nlohmann::json::parse("[1, 2.5]"));
    // Laid out as nlohmann-json lays out the same tree (one without floating
    // point numbers, whose digits are the summary's own).
    Summary empty;
    empty.describe("about", std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::parse(
                                R"({"a": [1, {"b": "\u00e9\"\\"}, [], {}], "c": null, "d": true})")));
    const std::string text = empty.json("halmor", "1.0");
    EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
    EXPECT_EQ(s.csv(), "sample,status,sample #2\r\n" + mark + ",\"a \"\"b\"\", c\nd\",B\r\nC,,\r\n");
}

// A number that is not finite has one form, in the CSV and in the JSON's
// strings alike, whatever its sign bit: NaN, Inf, -Inf (never -nan).
TEST(Summary, NumbersThatAreNotFiniteHaveOneForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Summary s;
    s.add(record({{"sample", std::string("X")}, {"a", nan}, {"b", std::copysign(nan, -1.0)}, {"c", inf}, {"d", -inf}}));
    EXPECT_EQ(s.csv(), "sample,a,b,c,d\r\nX,NaN,NaN,Inf,-Inf\r\n");
    const std::string text = s.json("halmor", "1.0");
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    const nlohmann::json j = nlohmann::json::parse(text)["samples"][0];
    EXPECT_EQ(j["a"], "NaN");
    EXPECT_EQ(j["b"], "NaN");
    EXPECT_EQ(j["c"], "Inf");
    EXPECT_EQ(j["d"], "-Inf");
}

// The summary written as its samples come (a batch's): the same bytes as the
// summary held whole, an entry after the samples when one is given, and
// nothing else left in the folder.
TEST(SummaryFiles, TheSameBytesAsTheSummaryHeldWhole) {
    Scratch dir;
    Summary described;
    described.describe("about", std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{{"x", 1}}));
    Summary expected = described;
    {
        SummaryFiles files(dir.fd(), described, "halmor", "1.0");
        ASSERT_EQ(files.error(), 0);
        for (const std::string name : {"A", "B", "C"}) {
            SampleRecord r;
            r.columns = {{"sample", name}, {name == "B" ? "status" : summary_column::molality(name), 0.5}};
            expected.add(r);
            EXPECT_EQ(files.add(render(r)), 0);
        }
        // Many more, past the spool's blocks, with the columns of one
        // sample in another order than the last one's, a column first
        // used late, and fields of every length up to a few hundred bytes.
        for (int k = 0; k < 3000; ++k) {
            SampleRecord r;
            const std::string text(static_cast<std::size_t>(k % 301), static_cast<char>('a' + k % 26));
            if (k % 3 == 0)
                r.columns = {{"sample", "s" + std::to_string(k)}, {"status", text}, {"x", k * 0.25}};
            else
                r.columns = {{"sample", "s" + std::to_string(k)}, {"x", k * 0.25}, {"status", text}};
            if (k > 2000 && k % 7 == 0) r.columns.emplace_back("late, with a comma", text);
            expected.add(r);
            EXPECT_EQ(files.add(render(r)), 0);
        }
        ASSERT_EQ(files.finish(nullptr, "s.csv", "s.json"), 0);
    }
    EXPECT_EQ(dir.get("s.csv"), expected.csv());
    EXPECT_EQ(dir.get("s.json"), expected.json("halmor", "1.0"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"s.csv", "s.json"}));

    // An ending entry comes after the samples; the document stays valid.
    Scratch other;
    {
        SummaryFiles files(other.fd(), described, "halmor", "1.0");
        SampleRecord r;
        r.columns = {{"sample", std::string("A")}};
        files.add(render(r));
        const nlohmann::ordered_json ending{{"incomplete", {{"why", "interrupted"}, {"samples run", 1}}}};
        ASSERT_EQ(files.finish(&ending, "s.csv", "s.json"), 0);
    }
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(other.get("s.json"));
    EXPECT_EQ(std::prev(j.end()).key(), "incomplete");
    EXPECT_EQ(j["incomplete"]["samples run"], 1);
    EXPECT_EQ(j["samples"].size(), 1u);
    // Without samples, the document is that of an empty summary.
    Scratch none;
    {
        SummaryFiles files(none.fd(), described, "halmor", "1.0");
        ASSERT_EQ(files.finish(nullptr, "s.csv", "s.json"), 0);
    }
    EXPECT_EQ(none.get("s.json"), described.json("halmor", "1.0"));
    EXPECT_EQ(none.get("s.csv"), "\r\n");
}

}  // namespace
}  // namespace halmor::test
