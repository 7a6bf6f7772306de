#include "summary/run_summary.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/text.hpp"

namespace halmor {

namespace {

// Significant digits of the concentrations a summary shows.
constexpr int kConcentrationDigits = 12;

// The concentration of the first catalogue component with this name; none
// when the catalogue has none.
std::optional<double> named(const WaterReport& water, std::string_view name) {
    for (const AnalysedSolute& s : water.solutes)
        if (io::trimmed(s.name) == name) return s.mg_per_kg;
    return std::nullopt;
}

// The name of a recombined row as the water's columns call its slot: the
// gas report names slots 5 to 7 by the forms its stoichiometries refer to
// (HCO3-, HS-, SiO2), the summary by the catalogue's names in every column.
std::string water_name(const WaterReport& water, const ReportedRow& row) {
    for (const AnalysedSolute& s : water.solutes)
        if (s.slot == row.slot) return s.name;
    return row.name;
}

}  // namespace

std::string status_of(const io::Diagnostic& failure) {
    constexpr std::size_t kLineLimit = 300;  // the error stream's line, "halmor: " included
    return io::diagnostic_text(failure, kLineLimit - std::string_view("halmor: ").size());
}

SoluteMgKg solutes_of(const WaterReport& water) {
    SoluteMgKg w;
    w.na = named(water, "Na+");
    w.k = named(water, "K+");
    w.ca = named(water, "Ca++");
    w.mg = named(water, "Mg++");
    w.cl = named(water, "Cl-");
    w.so4 = named(water, "SO4--");
    w.hco3 = water.carbonate_as_hco3;
    w.sio2 = water.silica_as_sio2;
    return w;
}

void describe_geothermal_figures(Summary& summary) {
    nlohmann::ordered_json g;
    g["unit"] =
        "deg. C; from the water as analysed (never the recombined fluid), concentrations in mg/kg of "
        "solution, log = log10";
    g["columns"] =
        "ID (degC): the temperature, blank when it cannot be computed (the reason is in the sample's "
        "details); ID flag: \"outside range\" when it lies outside the stated range of validity; "
        "ID beta: the beta of the Na-K-Ca result; a sample's details tell, under \"why blank\", "
        "why a figure is blank";
    nlohmann::ordered_json& each = g["equations"];
    for (const Geothermometer& t : geothermometers(SoluteMgKg{}))
        each[t.id] = {{"name", t.name}, {"equation", t.equation}, {"source", t.source}, {"validity", t.validity}};
    summary.describe("geothermometers", std::make_shared<nlohmann::ordered_json>(std::move(g)));
    summary.describe(
        "ternary coordinates",
        std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{
            {"Na/1000 (%), K/100 (%), sqrt(Mg) (%)", "Giggenbach's Na-K-Mg coordinates from mg/kg, normalised to 100"},
            {"Cl (%), SO4 (%), HCO3 (%)", "relative mg/kg of Cl, SO4 and HCO3, normalised to 100"}}));
}

SampleRecord record_of(const RunInfo& info) {
    namespace col = summary_column;
    SampleRecord rec;
    rec.columns.emplace_back(std::string(col::kSample), info.sample);
    rec.columns.emplace_back(std::string(col::kStatus), info.status);
    rec.columns.emplace_back(std::string(col::kUnit), info.unit);
    if (!info.warnings.empty())
        rec.details = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{{"warnings", info.warnings}});
    return rec;
}

SampleRecord record_of(const RunResult& result, const RunInfo& info) {
    namespace col = summary_column;
    if (!result.water) return record_of(info);
    const WaterReport& water = *result.water;
    RunInfo with_unit = info;
    with_unit.unit = name_of(water.unit);
    SampleRecord rec = record_of(with_unit);
    auto put = [&](std::string name, SummaryValue v) { rec.columns.emplace_back(std::move(name), std::move(v)); };

    put(std::string(col::kPH), water.ph);
    put(std::string(col::kTempC), water.tempc);
    put(std::string(col::kDensity), water.density);

    // The rows of the report's table, water included; H+ only where it was typed.
    for (const ReportedRow& row : water.rows) put(col::molality(row.name), row.molality);
    add_charge_balance(rec, charge_balance(water.sums));
    if (result.gas)
        for (const ReportedRow& row : result.gas->recombined)
            put(col::recombined(water_name(water, row)), row.molality);

    // The geothermal figures of the water as analysed.
    const SoluteMgKg w = solutes_of(water);
    nlohmann::ordered_json details;
    // The figures are in the columns; the details tell why one is blank.
    nlohmann::ordered_json& reasons = details["why blank"];
    reasons = nlohmann::ordered_json::object();
    for (const Geothermometer& g : geothermometers(w)) {
        put(g.id + " (degC)", g.t_celsius ? SummaryValue(*g.t_celsius) : SummaryValue());
        put(g.id + " flag", std::string(g.outside_range ? "outside range" : ""));
        if (g.beta) put(g.id + " beta", *g.beta);
        if (!g.reason.empty()) reasons[g.id] = g.reason;
    }
    const auto ternary = [&](const char* a, const char* b, const char* c, const std::optional<Ternary>& t) {
        put(std::string(a) + " (%)", t ? SummaryValue(t->a) : SummaryValue());
        put(std::string(b) + " (%)", t ? SummaryValue(t->b) : SummaryValue());
        put(std::string(c) + " (%)", t ? SummaryValue(t->c) : SummaryValue());
    };
    ternary("Na/1000", "K/100", "sqrt(Mg)", na_k_mg(w));
    ternary("Cl", "SO4", "HCO3", cl_so4_hco3(w));
    // The concentrations restate the typed amounts: shown to 12 significant
    // digits, so that a typed 12 shows as 12, not as the 11.999999999999998
    // the conversion there and back leaves. The figures computed from them
    // (above) take them whole.
    nlohmann::ordered_json& mg = details["concentrations (mg/kg of solution)"];
    const auto conc = [&](const char* name, const std::optional<double>& v) {
        mg[name] = v ? nlohmann::ordered_json(io::rounded_to_digits(*v, kConcentrationDigits))
                     : nlohmann::ordered_json(nullptr);
    };
    conc("Na+", w.na);
    conc("K+", w.k);
    conc("Ca++", w.ca);
    conc("Mg++", w.mg);
    conc("Cl-", w.cl);
    conc("SO4--", w.so4);
    conc("HCO3", w.hco3);
    conc("SiO2", w.sio2);
    if (!info.warnings.empty()) details["warnings"] = info.warnings;
    rec.details = std::make_shared<nlohmann::ordered_json>(std::move(details));
    return rec;
}

}  // namespace halmor
