/*
 * Turns one run's result into the summary's record of a sample: named columns of values, plus a
 * JSON details tree that tells why a figure is blank, which form gave it and how the reservoir
 * figure was reached. record_of starts from the info-only record and, when a water report exists,
 * appends the report's figures, charge balance, recombined rows, geothermometers, maturity,
 * ternary coordinates, reservoir figures and concentrations, in that order, through a
 * RecordBuilder. solutes_of gathers the mg/kg concentrations all of these use, with listed
 * components treated as not analysed rather than zero; figures_of feeds the plots from the same
 * solutes.
 */
#include "summary/run_summary.hpp"

#include <algorithm>
#include <array>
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

// The name of a recombined row as the water's columns call its slot: the
// gas report names slots 5 to 7 by the forms its stoichiometries refer to
// (HCO3-, HS-, SiO2), the summary by the catalogue's names in every column.
std::string water_name(const WaterReport& water, const ReportedRow& row) {
    // Matching is by slot, so a recombined row named by a referred form takes the catalogue name
    // of the water's column; a row whose slot no solute holds keeps its own name.
    for (const AnalysedSolute& s : water.solutes)
        if (s.slot == row.slot) return s.name;
    return row.name;
}

using Json = nlohmann::ordered_json;

// The carbonate of slot 5 and the silica of slot 7, whatever their names.
constexpr int kCarbonateSlot = 5;
// These slots only find the two in the not-analysed list; their values come from the report's
// carbonate-as-HCO3 and silica-as-SiO2 figures.
constexpr int kSilicaSlot = 7;
// H+, H2O, the carbonate and the sulfide leave with the steam whatever the gas table says.
constexpr std::array<int, 4> kAlwaysVolatile{1, 2, 5, 6};

// A positive slot matches by slot alone; slot 0 matches by name, which is how named() looks up the
// six catalogue species. The pointer stays valid only while the vector is unchanged.
const Unanalysed* find_listed(const std::vector<Unanalysed>& not_analysed, int slot, std::string_view name) {
    const auto it = std::find_if(not_analysed.begin(), not_analysed.end(),
                                 [&](const Unanalysed& u) { return slot > 0 ? u.slot == slot : u.name == name; });
    return it == not_analysed.end() ? nullptr : &*it;
}

bool listed(const std::vector<Unanalysed>& not_analysed, int slot, std::string_view name) {
    return find_listed(not_analysed, slot, name) != nullptr;
}

// A solute not analysed, with the reason its listing gives.
Solute unanalysed(const Unanalysed& u) { return not_analysed_solute(u.why == "not analysed" ? "" : u.why); }

// The component with this catalogue name: its concentration; not analysed
// when the analysis left it blank; none when the catalogue has none.
Solute named(const WaterReport& water, std::string_view name, const std::vector<Unanalysed>& not_analysed) {
    // The list is checked first, so a listed component reads as not analysed even when the report
    // holds a value for it.
    if (const Unanalysed* u = find_listed(not_analysed, 0, name)) return unanalysed(*u);
    Solute s;
    // Report names may carry padding, so they are trimmed before comparing; the first match wins,
    // and with none the default-constructed Solute is returned.
    for (const AnalysedSolute& a : water.solutes)
        if (io::trimmed(a.name) == name) {
            s = a.mg_per_kg;
            break;
        }
    return s;
}

// Same order as named(): a listing by slot overrides the value; otherwise the optional passes
// through, empty or not.
Solute in_slot(std::optional<double> value, int slot, const std::vector<Unanalysed>& not_analysed) {
    if (const Unanalysed* u = find_listed(not_analysed, slot, {})) return unanalysed(*u);
    Solute s;
    s = value;
    return s;
}

// Unlike named(), the name must match exactly, untrimmed; the first such row wins.
std::optional<double> row_molality(const WaterReport& water, std::string_view name) {
    for (const ReportedRow& r : water.rows)
        if (r.name == name) return r.molality;
    return std::nullopt;
}

// An empty optional becomes the blank cell, so the column is still put and stays empty rather than
// missing.
SummaryValue number(const std::optional<double>& v) { return v ? SummaryValue(*v) : SummaryValue(); }

// ---- the cells of a record --------------------------------------------------

class RecordBuilder {
public:
    // Holds references to the record and a details tree, both of which must outlive it; put
    // appends columns in call order, which is the order within a group when the summary lays out
    // its header.
    RecordBuilder(SampleRecord& rec, Json& details) : rec_(rec), details_(details) {}

    void put(std::string name, SummaryValue v) { rec_.columns.emplace_back(std::move(name), std::move(v)); }
    Json& details() { return details_; }
    // operator[] creates "why blank" on first use; record_of assigns it an empty object at the
    // start, so the key comes first in the details and is there even when nothing is blank.
    Json& why_blank() { return details_["why blank"]; }

private:
    SampleRecord& rec_;
    Json& details_;
};

// After a subtraction, the recombined rows that came out negative.
std::string negative_after_subtraction(const WaterReport& water, const GasReport& gas) {
    // For an addition the flag is always empty.
    if (gas.direction != GasDirection::Subtract) return "";
    std::string names;
    for (const ReportedRow& row : gas.recombined)
        if (row.molality < 0.0) names += (names.empty() ? "" : ", ") + water_name(water, row);
    return names.empty() ? "" : "negative after subtraction: " + names;
}

// Temperature and flag columns are put for every figure, a beta column only where one exists, so
// samples can differ in their columns; reasons and forms go to the details under the figure's id.
void put_geothermometers(RecordBuilder& b, const std::vector<Geothermometer>& all) {
    for (const Geothermometer& g : all) {
        const std::string id(g.id);
        b.put(id + " (degC)", number(g.t_celsius));
        b.put(id + " flag", flag_text(g));
        if (g.beta) b.put(id + " beta", *g.beta);
        if (!g.reason.empty()) b.why_blank()[id] = g.reason;
        if (!g.form.empty()) b.details()["forms"][id] = g.form;
    }
}

// Index and class are always put; the reason only when there is one.
void put_maturity(RecordBuilder& b, const SoluteMgKg& w) {
    const Maturity m = maturity(w);
    b.put("maturity index", number(m.index));
    b.put("maturity class", std::string(m.klass));
    if (!m.reason.empty()) b.why_blank()["maturity index"] = m.reason;
}

// Each diagram always puts its three columns, all blank when its ternary has no value; the gap's
// reason goes under the diagram's key in why blank.
void put_ternary(RecordBuilder& b, const SoluteMgKg& w) {
    const auto ternary = [&](const char* a, const char* c2, const char* c3, const std::optional<Ternary>& t) {
        b.put(std::string(a) + " (%)", t ? SummaryValue(t->a) : SummaryValue());
        b.put(std::string(c2) + " (%)", t ? SummaryValue(t->b) : SummaryValue());
        b.put(std::string(c3) + " (%)", t ? SummaryValue(t->c) : SummaryValue());
    };
    ternary("Na/1000", "K/100", "sqrt(Mg)", na_k_mg(w));
    ternary("Cl", "SO4", "HCO3", cl_so4_hco3(w));
    if (const std::string gap = na_k_mg_gap(w); !gap.empty()) b.why_blank()["Na-K-Mg coordinates"] = gap;
    if (const std::string gap = cl_so4_hco3_gap(w); !gap.empty()) b.why_blank()["Cl-SO4-HCO3 coordinates"] = gap;
}

// The concentrations restate the typed amounts: shown to 12 significant
// digits, so that a typed 12 shows as 12, not as the 11.999999999999998 the
// conversion there and back leaves. The figures computed from them take them
// whole.
void put_concentrations(RecordBuilder& b, const SoluteMgKg& w) {
    // Three cases per solute: a value, rounded to 12 digits; not analysed, as absent_text without
    // its first character; neither, null.
    Json& mg = b.details()["concentrations (mg/kg of solution)"];
    const auto conc = [&](const char* name, const Solute& v) {
        mg[name] = v                ? Json(io::rounded_to_digits(*v, kConcentrationDigits))
                   : v.not_analysed ? Json(absent_text(v).substr(1))
                                    : Json(nullptr);
    };
    conc("Na+", w.na);
    conc("K+", w.k);
    conc("Ca++", w.ca);
    conc("Mg++", w.mg);
    conc("Cl-", w.cl);
    conc("SO4--", w.so4);
    conc("HCO3", w.hco3);
    conc("SiO2", w.sio2);
}

// ---- the reservoir ----------------------------------------------------------

// The silica geothermometers of the reservoir water, but quartz no steam
// loss (the reservoir quartz column) and maximum steam loss (a correction of
// the separated water, not of the reservoir's).
bool reservoir_silica(const Geothermometer& g) {
    // Both exclusions are by id, so a renamed id would let its figure through.
    return g.kind == Thermometer::silica && g.id != "quartz_no_steam_loss" && g.id != "quartz_max_steam_loss";
}

void put_reservoir_details(RecordBuilder& b, const Reservoir& r) {
    Json& d = b.details()["reservoir"];
    d["separation pressure (bar abs)"] = r.separator.pressure_bar;
    d["separation temperature (degC)"] = r.separator.temperature_c;
    d["h_l at the separator (kJ/kg)"] = r.separator.liquid_enthalpy;
    d["h_v at the separator (kJ/kg)"] = r.separator.vapour_enthalpy;
    // With a discharge enthalpy the fraction needs no steps; without, each step of the iteration
    // is listed, and iteration_y must hold at least as many entries as iteration_t.
    if (r.discharge_enthalpy) {
        d["discharge enthalpy (kJ/kg)"] = *r.discharge_enthalpy;
        d["steam fraction from"] = "the discharge enthalpy";
    } else {
        d["steam fraction from"] = "the liquid-only discharge: h_t = h_l at the reservoir quartz temperature";
        Json& steps = d["iterations"] = Json::array();
        for (std::size_t k = 0; k < r.iteration_t.size(); ++k) {
            // Filled through the object's member list so that "t (degC)" stays before "steam
            // fraction" in each step.
            Json step = Json::object();
            auto& members = step.get_ref<Json::object_t&>();
            members.emplace_back("t (degC)", r.iteration_t[k]);
            members.emplace_back("steam fraction", r.iteration_y[k]);
            steps.push_back(std::move(step));
        }
    }
    if (!r.reason.empty()) b.why_blank()["reservoir"] = r.reason;
}

// Needs info.separator to hold a value; record_of calls it only then. The first four columns are
// always put; the scaled figures follow only when a steam fraction exists.
void put_reservoir(RecordBuilder& b, const WaterReport& water, const SoluteMgKg& w, const RunInfo& info) {
    const Reservoir r = reservoir(*info.separator, info.discharge_enthalpy, w.sio2);
    b.put("steam fraction", number(r.steam_fraction));
    b.put("separation temperature (degC)", r.separator.temperature_c);
    b.put("reservoir quartz (degC)", number(r.quartz_c));
    std::string flags;
    // The reservoir's flags are joined by "; ", empty when there are none.
    for (std::string_view f : r.flags) flags += (flags.empty() ? "" : "; ") + std::string(f);
    b.put("reservoir flag", flags);
    put_reservoir_details(b, r);
    if (!r.steam_fraction) return;
    // The separated water is the fraction 1 - y of the discharge; for y = 0.25, 600 mg/kg SiO2 in
    // the separated water gives 450 mg/kg in the total discharge.
    const double factor = 1.0 - *r.steam_fraction;
    // Only silica is scaled into total, since only silica thermometers are taken from it;
    // reservoir_silica then drops the two quartz variants.
    SoluteMgKg total;
    if (w.sio2) total.sio2 = *w.sio2 * factor;
    for (const Geothermometer& g : geothermometers(total, Thermometer::silica)) {
        if (!reservoir_silica(g)) continue;
        b.put("reservoir " + std::string(g.id) + " (degC)", number(g.t_celsius));
        b.put("reservoir " + std::string(g.id) + " flag", flag_text(g));
    }
    // Each analysed solute that stays in the liquid gets a scaled column: not the fixed volatile
    // slots, not the run's gas slots, not a listed slot. Cl at 1000 mg/kg with y = 0.2 shows 800.
    for (const AnalysedSolute& s : water.solutes) {
        const bool skip =
            std::find(kAlwaysVolatile.begin(), kAlwaysVolatile.end(), s.slot) != kAlwaysVolatile.end() ||
            std::find(info.volatile_slots.begin(), info.volatile_slots.end(), s.slot) != info.volatile_slots.end() ||
            listed(info.not_analysed, s.slot, {});
        if (!skip)
            b.put(s.name + " (mg/kg, reservoir)", io::rounded_to_digits(s.mg_per_kg * factor, kConcentrationDigits));
    }
}

}  // namespace

// The diagnostic gets 300 minus the 8 characters of "halmor: ", so 292, and the whole line fits
// the stream's limit.
std::string status_of(const io::Diagnostic& failure) {
    constexpr std::size_t kLineLimit = 300;  // the error stream's line, "halmor: " included
    return io::diagnostic_text(failure, kLineLimit - std::string_view("halmor: ").size());
}

// Six species come by catalogue name, carbonate and silica from the report's converted figures by
// slot; the Na and Ca molalities are nullopt when the report has no row of that exact name.
SoluteMgKg solutes_of(const WaterReport& water, const std::vector<Unanalysed>& not_analysed) {
    SoluteMgKg w;
    w.na = named(water, "Na+", not_analysed);
    w.k = named(water, "K+", not_analysed);
    w.ca = named(water, "Ca++", not_analysed);
    w.mg = named(water, "Mg++", not_analysed);
    w.cl = named(water, "Cl-", not_analysed);
    w.so4 = named(water, "SO4--", not_analysed);
    w.hco3 = in_slot(water.carbonate_as_hco3, kCarbonateSlot, not_analysed);
    w.sio2 = in_slot(water.silica_as_sio2, kSilicaSlot, not_analysed);
    w.na_molal = row_molality(water, "Na+");
    w.ca_molal = row_molality(water, "Ca++");
    return w;
}

// Every one of the three figures gets the same label and the same reason, for a sample that has no
// water to draw.
SampleFigures figures_of(const std::string& sample, const std::string& why) {
    SampleFigures f;
    f.na_k_mg.label = f.cl_so4_hco3.label = f.temperatures.label = sample;
    f.na_k_mg.missing = f.cl_so4_hco3.missing = f.temperatures.missing = why;
    return f;
}

SampleFigures figures_of(const RunResult& result, const RunInfo& info) {
    if (!result.water) return figures_of(info.sample, "no water analysis");
    const SoluteMgKg w = solutes_of(*result.water, info.not_analysed);
    SampleFigures f;
    // A diagram with no ternary still gets a point, at zeros, carrying the gap text that marks it
    // as missing.
    const auto point = [&](const std::optional<Ternary>& t, std::string gap) {
        return t ? DiagramPoint{info.sample, t->a, t->b, t->c, {}} : DiagramPoint{info.sample, 0, 0, 0, std::move(gap)};
    };
    f.na_k_mg = point(na_k_mg(w), na_k_mg_gap(w));
    f.cl_so4_hco3 = point(cl_so4_hco3(w), cl_so4_hco3_gap(w));
    f.temperatures = chart_row(info.sample, result.water->tempc, geothermometers(w));
    // The reservoir quartz comes from the same inputs as in put_reservoir, so chart and record
    // agree.
    if (info.separator)
        f.temperatures.reservoir_quartz_c = reservoir(*info.separator, info.discharge_enthalpy, w.sio2).quartz_c;
    return f;
}

// Sums are in meq/kgw, hence the factor 1000: at pH 7 with neither row, 1000 x 10^-7 = 1e-4 is
// added to the cations and the same to the anions. A row named exactly "H+" or "OH-" stops its
// addition, so it is not counted twice.
ChargeSums with_water_ions(const WaterReport& water) {
    ChargeSums sums = water.sums;
    bool h = false;
    bool oh = false;
    for (const ReportedRow& row : water.rows) {
        h = h || row.name == "H+";
        oh = oh || row.name == "OH-";
    }
    if (!h) sums.cations += 1000.0 * std::pow(10.0, -water.ph);
    if (!oh) sums.anions += 1000.0 * std::pow(10.0, water.ph - 14.0);
    return sums;
}

namespace {

// The call with empty solutes serves only to list each returned equation's name, equation, source
// and validity; its temperatures are not used.
Json geothermometers_described() {
    Json g;
    g["unit"] =
        "deg. C; from the water as analysed (never the recombined fluid), concentrations in mg/kg of "
        "solution, log = log10";
    g["columns"] =
        "ID (degC): the temperature, blank when it cannot be computed (the reason is in the sample's details "
        "under \"why blank\"; a species the analysis left blank is \"not analysed\", never taken as zero); "
        "ID flag: the figure's flags joined by \"; \" in the order below, empty when it has none; ID beta: the "
        "beta of the Na-K-Ca result; a sample's details tell, under \"forms\", which form of a two-form "
        "equation gave the figure";
    g["flags"] = {
        {std::string(kOutsideRange), "the figure lies outside the equation's range of validity"},
        {std::string(kImmatureWater),
         "every Na/K figure, when the maturity index is below 2.0: the water has not equilibrated with the "
         "feldspars (Giggenbach 1988)"},
        {std::string(kCaRich),
         "every Na/K figure, when sqrt(mCa)/mNa is above 1 in the molalities of the report: Fournier and "
         "Truesdell (1973) write that Na/K should not be used for such a water"},
        {std::string(kNoSteamLoss), "the quartz figure for maximum steam loss below 100 C"},
        {std::string(kChalcedonyAboveQuartz),
         "a chalcedony figure above the quartz figure of the same source (Fournier 1977, Arnorsson et al. "
         "1983), on both: above about 670 mg/kg SiO2 the two equations cross"},
    };
    Json& each = g["equations"];
    for (const Geothermometer& t : geothermometers(SoluteMgKg{}))
        each[std::string(t.id)] = {{"name", std::string(t.name)},
                                   {"equation", std::string(t.equation)},
                                   {"source", std::string(t.source)},
                                   {"validity", std::string(t.validity)}};
    return g;
}

Json reservoir_described() {
    return Json{
        {"steam fraction",
         "y = (h_t - h_l) / (h_v - h_l) at the separation pressure (IAPWS-IF97), 0 when the discharge does not "
         "boil there; without a discharge enthalpy, the liquid-only discharge: h_t = h_l at the reservoir "
         "quartz temperature T, T the fixed point of T = quartz(SiO2 (1 - y(T))), the steps in the sample's "
         "details"},
        {"NAME (mg/kg, reservoir)",
         "C_t = C_l (1 - y) for every analysed component that does not leave with the steam (not H+, H2O, the "
         "carbonate, the sulfide, the components of the gases of GAS.STO, the dissolved gases)"},
        {"reservoir quartz (degC)", "quartz, no steam loss (Fournier 1977), of the silica of the total discharge"},
        {"reservoir ID (degC)", "the other silica geothermometers of the total discharge"},
        {"reservoir flag", std::string(kExcessEnthalpy) + ": h_t above h_l at the reservoir quartz temperature; " +
                               std::string(kNoSteam) + ": y would be 0 or below"},
        {"cation ratios",
         "Na/K, K/Mg and Na-K-Ca do not change with steam loss: the figures of the separated water are those "
         "of the reservoir and are not repeated"}};
}

}  // namespace

// Each call to describe appends a top-level key; json_start writes them, in this order, after the
// charge balance and before the samples.
void describe_geothermal_figures(Summary& summary) {
    summary.describe("geothermometers", std::make_shared<Json>(geothermometers_described()));
    summary.describe("maturity index",
                     std::make_shared<Json>(
                         Json{{"maturity index", "Giggenbach 1988: " + io::shortest(kMaturityK2Mg) +
                                                     " log10(K^2/Mg) - log10(K/Na), Na, K and Mg in mg/kg"},
                              {"maturity class", "full equilibrium at " + io::shortest(kMaturityEquilibrium) +
                                                     " and above, immature below " + with_point(kMaturityImmature) +
                                                     ", partial equilibration between"}}));
    summary.describe("reservoir", std::make_shared<Json>(reservoir_described()));
    summary.describe(
        "ternary coordinates",
        std::make_shared<Json>(Json{
            {"Na/1000 (%), K/100 (%), sqrt(Mg) (%)", "Giggenbach's Na-K-Mg coordinates from mg/kg, normalised to 100"},
            {"Cl (%), SO4 (%), HCO3 (%)", "relative mg/kg of Cl, SO4 and HCO3, normalised to 100"}}));
}

namespace {

// What a batch row tells of its cells, in a sample's details.
void put_row_details(nlohmann::ordered_json& details, const RunInfo& info) {
    // Each key is added only when its list has entries, so an unnoted row adds nothing.
    if (!info.notes.below_detection.empty()) details["below detection"] = info.notes.below_detection;
    if (!info.notes.not_analysed_cells.empty()) details["not analysed"] = info.notes.not_analysed_cells;
}

}  // namespace

// Columns are the sample, status, warnings joined by "; " if any, input units if given, and unit;
// the metadata is carried for render to place after the sample. Details are set only when warnings
// or row notes exist, and are otherwise left unset.
SampleRecord record_of(const RunInfo& info) {
    namespace col = summary_column;
    SampleRecord rec;
    rec.columns.emplace_back(std::string(col::kSample), info.sample);
    rec.columns.emplace_back(std::string(col::kStatus), info.status);
    if (!info.notes.warnings.empty()) {
        std::string text;
        for (const std::string& w : info.notes.warnings) text += (text.empty() ? "" : "; ") + w;
        rec.columns.emplace_back(std::string(col::kWarnings), text);
    }
    if (!info.notes.input_units.empty()) rec.columns.emplace_back(std::string(col::kInputUnits), info.notes.input_units);
    rec.columns.emplace_back(std::string(col::kUnit), info.unit);
    rec.meta = info.notes.meta;
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    if (!info.warnings.empty()) details["warnings"] = info.warnings;
    put_row_details(details, info);
    if (!details.empty()) rec.details = std::make_shared<nlohmann::ordered_json>(std::move(details));
    return rec;
}

SampleRecord record_of(const RunResult& result, const RunInfo& info) {
    namespace col = summary_column;
    if (!result.water) return record_of(info);
    const WaterReport& water = *result.water;
    // A copy, so the report's unit and an added balance warning change the record without touching
    // the caller's info.
    RunInfo with_unit = info;
    with_unit.unit = name_of(water.unit);
    // The flag is judged on the sums with H+ and OH-; one starting "high" turns into a warning and
    // so into the warnings column.
    const ChargeBalance balance = charge_balance(water.sums, with_water_ions(water));
    if (balance.flag.starts_with("high")) with_unit.notes.warnings.push_back("charge balance " + balance.flag);
    SampleRecord rec = record_of(with_unit);
    // Starts null; the why-blank assignment below makes it an object.
    Json details;
    RecordBuilder b(rec, details);
    // The figures are in the columns; the details tell why one is blank.
    b.why_blank() = Json::object();

    b.put(std::string(col::kPH), water.ph);
    b.put(std::string(col::kTempC), water.tempc);
    b.put(std::string(col::kDensity), water.density);
    // The rows of the report's table, water included; H+ only where it was typed.
    for (const ReportedRow& row : water.rows) b.put(col::molality(row.name), row.molality);
    add_charge_balance(rec, balance);
    // Recombined columns appear only with a gas that produced rows, each named as the water names
    // the slot.
    if (result.gas && !result.gas->recombined.empty()) {
        for (const ReportedRow& row : result.gas->recombined)
            b.put(col::recombined(water_name(water, row)), row.molality);
        b.put(std::string(col::kRecombinedFlag), negative_after_subtraction(water, *result.gas));
    }

    // The geothermal figures of the water as analysed.
    const SoluteMgKg w = solutes_of(water, info.not_analysed);
    put_geothermometers(b, geothermometers(w));
    put_maturity(b, w);
    put_ternary(b, w);
    // The reservoir's columns and details come only for a separator sample, and before the
    // concentrations in both.
    if (info.separator) put_reservoir(b, water, w, info);
    put_concentrations(b, w);
    // The warnings and row notes are written again because the details below replace those
    // record_of(with_unit) set, and they end the details.
    if (!info.warnings.empty()) details["warnings"] = info.warnings;
    put_row_details(details, info);
    rec.details = std::make_shared<nlohmann::ordered_json>(std::move(details));
    return rec;
}

}  // namespace halmor
