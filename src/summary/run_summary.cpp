#include "summary/run_summary.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace halmor {

namespace {

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    const std::size_t begin = s.find_first_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(begin, end + 1 - begin));
}

// The first slot of the catalogue with this name, or 0.
int slot_named(const Records& r, std::string_view name) {
    for (int i = 1; i <= r.autre.nspec; ++i)
        if (trimmed(r.spec.spname[i].view()) == name) return i;
    return 0;
}

}  // namespace

SoluteMgKg solutes_of(const Run& run) {
    const Records& r = run.rec;
    const SpeciesTables& s = r.spec;
    // mg per kg of solution: moles in the basis x g/mol x 1000 / kg of the basis.
    const auto mg_per_kg = [&](int slot, double molar_mass) -> std::optional<double> {
        if (slot < 1 || slot > r.autre.nspec) return std::nullopt;
        return s.xmol[slot] * molar_mass * 1000.0 / s.wtkg;
    };
    const auto named = [&](std::string_view name) {
        const int i = slot_named(r, name);
        return i == 0 ? std::nullopt : mg_per_kg(i, s.gfw[i]);
    };
    SoluteMgKg w;
    w.na = named("Na+");
    w.k = named("K+");
    w.ca = named("Ca++");
    w.mg = named("Mg++");
    w.cl = named("Cl-");
    w.so4 = named("SO4--");
    // The form weights of HCO3- and SiO2: whatever form the amount was typed
    // in, its moles are those of the slot's component.
    w.hco3 = mg_per_kg(5, s.wform[2]);
    w.sio2 = mg_per_kg(7, s.wform[9]);
    return w;
}

void describe_geothermal_figures(Summary& summary) {
    nlohmann::ordered_json g;
    g["unit"] = "deg. C; from the water as analysed (never the recombined fluid), concentrations in mg/kg of "
                "solution, log = log10";
    g["columns"] = "ID (degC): the temperature, blank when it cannot be computed (the reason is in the sample's "
                   "details); ID flag: \"outside range\" when it lies outside the stated range of validity; "
                   "ID beta: the beta of the Na-K-Ca result; a sample's details tell, under \"why blank\", "
                   "why a figure is blank";
    nlohmann::ordered_json& each = g["equations"];
    for (const Geothermometer& t : geothermometers(SoluteMgKg{}))
        each[t.id] = {{"name", t.name}, {"equation", t.equation}, {"source", t.source}, {"validity", t.validity}};
    summary.describe("geothermometers", std::make_shared<nlohmann::ordered_json>(std::move(g)));
    summary.describe("ternary coordinates",
                     std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{
                         {"Na/1000 (%), K/100 (%), sqrt(Mg) (%)",
                          "Giggenbach's Na-K-Mg coordinates from mg/kg, normalised to 100"},
                         {"Cl (%), SO4 (%), HCO3 (%)", "relative mg/kg of Cl, SO4 and HCO3, normalised to 100"}}));
}

std::string unit_of(const Run& run) {
    switch (run.rec.autre.iunit) {
        case 1: return run.entry.idens != 0 ? "mg/l" : "ppm";
        case 2: return "ppt";
        case 3: return "percent";
        case 4: return "moles";
        default: return "";
    }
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

SampleRecord record_of(const Run& run, const RunInfo& info) {
    namespace col = summary_column;
    SampleRecord rec = record_of(info);
    if (!info.water) return rec;
    auto put = [&](std::string name, SummaryValue v) { rec.columns.emplace_back(std::move(name), std::move(v)); };

    const Records& r = run.rec;
    const SpeciesTables& s = r.spec;
    put(std::string(col::kPH), r.autre.ph);
    put(std::string(col::kTempC), r.autre.tempc);
    put(std::string(col::kDensity), run.entry.dens);

    // The rows of the report's table, water included; H+ only where it was typed.
    std::vector<ChargedSpecies> charged;
    const int j0 = r.autre.iunit == 4 ? 1 : 2;
    for (int j = j0; j <= r.autre.npres; ++j) {
        const int i = s.ilist[j];
        put(col::molality(trimmed(run.reported_names[i].view())), s.xmlt[i]);
        charged.push_back({s.zchg[i], s.xmlt[i]});
    }
    add_charge_balance(rec, charge_balance(charged));
    for (int n = 1; n <= r.autre.npgas; ++n) {
        const int k = r.gases.rlist[n];
        put(col::recombined(trimmed(s.spname[k].view())), r.gases.rmlt[k]);
    }

    // The geothermal figures of the water as analysed.
    const SoluteMgKg w = solutes_of(run);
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
    nlohmann::ordered_json& mg = details["concentrations (mg/kg of solution)"];
    const auto conc = [&](const char* name, const std::optional<double>& v) {
        mg[name] = v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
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
