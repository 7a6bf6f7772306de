#include "batch/table.hpp"

#include <csv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "batch/lab_headers.hpp"
#include "batch/words.hpp"
#include "io/failure.hpp"
#include "io/text.hpp"
#include "model/records.hpp"
#include "runfiles/parameters.hpp"

namespace halmor::batch {
namespace {

using io::shortest;

std::string_view trim_right(std::string_view s) { return io::trimmed_right(s, kBlanks); }

constexpr std::size_t kTitleBytes = 80;      // a title line holds 80 characters
constexpr std::size_t kSampleChars = 64;     // longest sample name
constexpr std::size_t kOtherNameChars = 20;  // an additional species' name field
constexpr std::size_t kShownFaults = 20;     // faults of a table a message shows
constexpr int kTypedDigits = 15;             // significant digits of an amount worked out from a cell

// ---------------------------------------------------------------- text

// A control character: C0 or DEL. A line break is one.
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The three candidates nearest to name, nearest first (ties in the order given).
std::string closest(std::string_view name, const std::vector<std::string>& candidates) {
    std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, position
    for (std::size_t k = 0; k < candidates.size(); ++k) ranked.emplace_back(distance(name, candidates[k]), k);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string out;
    for (std::size_t k = 0; k < ranked.size() && k < 3; ++k) {
        if (k > 0) out += ", ";
        out += io::quoted_text(candidates[ranked[k].second]);
    }
    return out;
}

// ---------------------------------------------------------------- columns

enum class Kind {
    NoHeader,
    Sample,
    Title,
    Title2,
    Unit,
    Density,
    CarbonateAs,
    SulfideAs,
    SilicaAs,
    Nspec,
    PH,
    TempC,
    GasUnit,
    GasWeightFraction,
    GasH2OMoleFraction,
    GasH2OKg,
    GasMode,
    GasOnly,
    Derrun,
    Pluvrun,
    Pfluid,
    Sinc,
    Slim,
    DischargeEnthalpy,
    SeparationBarAbs,
    SeparationBarGauge,
    SeparationMPaAbs,
    SeparationTempC,
    Component,
    Meta,
    Other,
    Gas,
    Mtrys
};
constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::Mtrys) + 1;

struct FixedColumn {
    std::string_view name;
    Kind kind;
};

constexpr std::array<FixedColumn, 28> kFixed{{
    {"sample", Kind::Sample},
    {"title", Kind::Title},
    {"title2", Kind::Title2},
    {"unit", Kind::Unit},
    {"density", Kind::Density},
    {"carbonate_as", Kind::CarbonateAs},
    {"sulfide_as", Kind::SulfideAs},
    {"silica_as", Kind::SilicaAs},
    {"nspec", Kind::Nspec},
    {"pH", Kind::PH},
    {"temp_C", Kind::TempC},
    {"gas_unit", Kind::GasUnit},
    {"gas_weight_fraction", Kind::GasWeightFraction},
    {"gas_h2o_mole_fraction", Kind::GasH2OMoleFraction},
    {"gas_h2o_kg", Kind::GasH2OKg},
    {"gas_mode", Kind::GasMode},
    {"gas_only", Kind::GasOnly},
    {"derrun", Kind::Derrun},
    {"pluvrun", Kind::Pluvrun},
    {"pfluid", Kind::Pfluid},
    {"sinc", Kind::Sinc},
    {"slim", Kind::Slim},
    // Where a well discharge was separated, and its enthalpy; a kind's first
    // name is the one a message gives.
    {"discharge_enthalpy (kJ/kg)", Kind::DischargeEnthalpy},
    {"discharge_enthalpy", Kind::DischargeEnthalpy},
    {"separation_pressure (bar abs)", Kind::SeparationBarAbs},
    {"separation_pressure (bar g)", Kind::SeparationBarGauge},
    {"separation_pressure (MPa abs)", Kind::SeparationMPaAbs},
    {"separation_temp_C", Kind::SeparationTempC},
}};

std::string_view fixed_name(Kind k) {
    for (const FixedColumn& f : kFixed)
        if (f.kind == k) return f.name;
    return "";
}

struct Column {
    Kind kind = Kind::NoHeader;
    std::string header;  // as headed, trimmed
    int index = 0;       // the slot (component, mtrys) or gas slot (gas)
    std::string name;    // the species name of an other: column
    // An amount column: the unit its heading gives (none: the row's), what
    // a laboratory measured when it is not the slot's species, the answer of
    // the form question the heading implies (0: none), and an alkalinity
    // that only equivalents make a quantity of.
    const LabUnit* unit = nullptr;
    std::optional<Measured> measured;
    int form = 0;
    bool equivalents_only = false;
};

// Why a sample name cannot name a folder, or nothing when it can.
std::optional<std::string> unsafe_sample(std::string_view s) {
    if (s.size() > kSampleChars)
        return "the sample name is " + std::to_string(s.size()) + " characters long; at most 64 are allowed";
    if (s.front() == '.') return std::string("a sample name must not begin with a dot");
    for (const std::string_view taken : kBatchFileNames)
        if (same_ignoring_case(s, taken))
            return "the sample name " + io::quoted_text(s) +
                   " is the name of a file the batch writes beside the sample folders";
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return "the sample name " + io::quoted_text(s) +
                   " may hold only letters, digits, '-', '_' and '.' (it names the sample's folder)";
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- the table

namespace {
// The names a header may use: the catalogue's (with the slots each names),
// the fixed columns', the gases' (gas slot 2 on).
struct HeaderNames {
    std::map<std::string, std::vector<int>, std::less<>> slots_named;
    std::vector<std::string> components;  // each name once, in slot order
    std::vector<std::string> columns;     // the components' and the fixed columns'
    std::vector<std::string> gases;
};

}  // namespace

struct TableReader::Shape {
    DataCatalogue data;
    int nslots = 0;  // component slots the database offers
    int ngas = 0;
    std::vector<Column> columns;
    std::array<int, kKinds> fixed{};          // column of each fixed kind, or -1
    std::array<int, kSlots + 1> component{};  // column of each slot, or -1
    std::array<int, kSlots + 1> mtrys{};      // column of each slot's trial molality, or -1
    std::vector<int> gas;                     // column of each gas slot (1-based), or -1
    std::vector<int> others;                  // the other: columns in table order
    std::vector<int> meta;                    // the columns that are not chemistry, in table order
    std::vector<TableError> errors;
    char separator = ',';
    BelowDetectionRule below_detection = BelowDetectionRule::Zero;

    void read_header(const std::vector<std::string>& header);
    RowResult work_out(const TableRow& r) const;

private:
    void header_fault(const std::string& col, std::string message);
    std::string suggestion(std::string_view name, const std::vector<std::string>& candidates) const;
    int slot_of(const HeaderNames& names, const std::string& col, std::string_view name, std::string_view prefix);
    void gas_column(const HeaderNames& names, const std::string& h, std::string_view gas_name, int c);
    void component_column(Column& col, int c, std::string& key);
    Column header_column(const HeaderNames& names, std::string_view cell, int c, std::string& key);
};

namespace {

// ---------------------------------------------------------------- one row

// The fault of one row: the column and what is wrong.
struct Fault {
    std::string column;
    std::string message;
};

// What a row asks for, once every cell has been read.
struct Sample {
    std::string name;
    std::string title;
    std::string title2;
    bool gas_only = false;
    std::optional<WaterUnit> unit;
    bool density_from_cl = false;
    std::optional<double> density;
    std::array<std::optional<double>, kSlots + 1> amount{};  // as given, by slot
    int nspec = 0;
    std::array<int, 4> form{};  // answer of the form question of slots 5, 6, 7 (index 1..3), 0 = not given
    std::vector<std::pair<std::string, double>> others;
    double ph = 0.0;
    double tempc = 0.0;
    bool has_gas = false;
    bool gas_in_moles = false;
    std::vector<double> gas_amount;  // by gas slot, 1-based; slot 1 unused
    double gas_fraction = 0.0;       // weight fraction of total gas in the discharge
    double gas_h2o = 0.0;            // mole fraction (mole per cent input) or kilograms (moles input) of H2O gas
    bool subtract = false;
    RunFile derrun = RunFile::No;
    RunFile pluvrun = RunFile::No;
    std::array<double, 3> mixing{500.0, 0.0, 0.0};          // PFLUID, SINC, SLIM
    std::array<std::optional<double>, kSlots + 1> trial{};  // mtrys given, by slot
    bool any_trial = false;
    std::optional<Separator> separator;
    std::optional<double> enthalpy;
    std::optional<double> steam_fraction;  // from the enthalpy, 0 when it does not boil
    TableNotes notes;  // but the metadata, which the job takes from the row
    std::vector<int> not_analysed;
    std::vector<std::pair<int, std::string>> below_detection_slots;

    double amt(int slot) const { return amount[static_cast<std::size_t>(slot)].value_or(0.0); }
    bool by_weight() const { return unit != WaterUnit::Moles; }
};

class RowReader {
public:
    RowReader(const TableReader::Shape& t, const TableRow& r) : t_(t), r_(r) {}

    std::string_view cell(int col) const {
        if (col < 0 || static_cast<std::size_t>(col) >= r_.cells.size()) return {};
        return r_.cells[static_cast<std::size_t>(col)];
    }
    std::string_view value(int col) const { return trim(cell(col)); }
    bool blank(int col) const { return value(col).empty(); }

    int column_of(Kind k) const { return t_.fixed[static_cast<std::size_t>(k)]; }
    std::string_view value(Kind k) const { return value(column_of(k)); }
    bool blank(Kind k) const { return value(k).empty(); }

    // The column's heading for a message; a fixed column that the table
    // lacks goes by its own name.
    std::string header(int col) const {
        if (col >= 0 && static_cast<std::size_t>(col) < t_.columns.size()) {
            const std::string& h = t_.columns[static_cast<std::size_t>(col)].header;
            if (!h.empty()) return h;
        }
        return "column " + std::to_string(col + 1);
    }
    std::string header(Kind k) const {
        const int col = column_of(k);
        return col >= 0 ? header(col) : std::string(fixed_name(k));
    }

    std::optional<double> number(int col) const {
        const auto v = read_number(value(col), t_.separator);
        if (const std::string* why = std::get_if<std::string>(&v)) throw Fault{header(col), *why};
        return std::get<std::optional<double>>(v);
    }
    std::optional<double> number(Kind k) const { return number(column_of(k)); }

    double required(Kind k, std::string_view what) const {
        const std::optional<double> v = number(k);
        if (!v) throw Fault{header(k), "no " + std::string(what) + " given"};
        return *v;
    }

    // One of the given words, compared without regard to case.
    template <class T, std::size_t N>
    std::optional<T> word(Kind k, const std::array<std::pair<std::string_view, T>, N>& choices) const {
        const std::string_view s = value(k);
        if (s.empty()) return std::nullopt;
        std::string names;
        for (const auto& [name, v] : choices) {
            if (same_ignoring_case(s, name)) return v;
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        throw Fault{header(k), io::quoted_text(s) + " is not one of " + names};
    }

    const TableReader::Shape& table() const { return t_; }
    const TableRow& record() const { return r_; }

private:
    const TableReader::Shape& t_;
    const TableRow& r_;
};

constexpr std::array<std::pair<std::string_view, bool>, 2> kYesNo{{{"yes", true}, {"no", false}}};
constexpr std::array<std::pair<std::string_view, int>, 5> kCarbonate{{
    {"CO3", 1},
    {"HCO3", 2},
    {"H2CO3", 3},
    {"CO2", 4},
    {"C", 5},
}};
constexpr std::array<std::pair<std::string_view, int>, 3> kSulfide{{{"HS", 1}, {"H2S", 2}, {"S", 3}}};
constexpr std::array<std::pair<std::string_view, int>, 2> kSilica{{{"SiO2", 1}, {"Si", 2}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kGasModes{{{"add", false}, {"subtract", true}}};
constexpr std::array<std::pair<std::string_view, RunFile>, 3> kRunFiles{{
    {"no", RunFile::No},
    {"yes", RunFile::Yes},
    {"gas", RunFile::Gas},
}};

std::string title_line(const RowReader& in, Kind k, std::string_view fallback) {
    const int col = in.column_of(k);
    std::string_view t = trim_right(in.cell(col));
    if (trim(t).empty()) return std::string(fallback);
    if (t.find_first_of("\r\n") != std::string_view::npos)
        throw Fault{in.header(k), "a title line cannot hold a line break"};
    // The title is an answer line: no control character may reach the report.
    if (const auto c = std::find_if(t.begin(), t.end(), control); c != t.end())
        throw Fault{in.header(k), "a title line cannot hold a control character (" +
                                      io::escaped_text(std::string_view(&*c, 1)) + ")"};
    if (t.size() > kTitleBytes)
        throw Fault{in.header(k),
                    "the title line is " + std::to_string(t.size()) + " bytes long; the program keeps 80"};
    return std::string(t);
}

// What the water's cells give beyond the sample: the highest slot with an
// amount cell filled in (a 0 counts), and the form of slots 5, 6 and 7 as
// given (index 1..3).
struct WaterGiven {
    int highest = 0;
    std::array<std::optional<int>, 4> forms{};
};
constexpr std::array<std::pair<Kind, int>, 3> kFormColumns{
    {{Kind::CarbonateAs, 5}, {Kind::SulfideAs, 6}, {Kind::SilicaAs, 7}}};

// The sample's name (it names the folder, so it comes first), values outside
// the named columns, gas calculations only, and the title lines.
void read_identity(const RowReader& in, Sample& s) {
    const int repeated_from = in.record().repeated_from;
    const TableReader::Shape& t = in.table();
    s.name = std::string(in.value(Kind::Sample));
    if (s.name.empty()) throw Fault{in.header(Kind::Sample), "no sample name"};
    if (auto why = unsafe_sample(s.name)) throw Fault{in.header(Kind::Sample), *why};
    if (repeated_from > 0)
        throw Fault{in.header(Kind::Sample), "the sample " + io::quoted_text(s.name) +
                                                 " is already the sample of row " + std::to_string(repeated_from)};

    // Values outside the named columns.
    for (std::size_t c = 0; c < in.record().cells.size() && c < t.columns.size(); ++c) {
        const int col = static_cast<int>(c);
        if (!in.blank(col) && t.columns[c].kind == Kind::NoHeader)
            throw Fault{in.header(col), "a value in a column without a header"};
    }
    if (in.record().beyond >= 0)
        throw Fault{in.header(in.record().beyond), "a value beyond the last column of the header"};

    s.gas_only = in.word(Kind::GasOnly, kYesNo).value_or(false);
    s.title = title_line(in, Kind::Title, s.name);
    s.title2 = title_line(in, Kind::Title2, "");
}

// Several faults of one row, each told with its column.
struct Faults {
    std::vector<Fault> all;
};

// An amount cell read, before it is typed in the dialogue's unit.
struct CellAmount {
    int col = 0;
    int slot = 0;  // 0: an additional species
    double value = 0.0;
    const LabUnit* unit = nullptr;
};

// The unit of the row's unit cell, or none when it is blank.
const LabUnit* row_unit(const RowReader& in) {
    if (in.blank(Kind::Unit)) return nullptr;
    if (const LabUnit* u = lab_unit(in.value(Kind::Unit))) return u;
    throw Fault{in.header(Kind::Unit), io::quoted_text(in.value(Kind::Unit)) + " is not one of " + lab_unit_names()};
}

// The cell of an amount column: its value in its unit (below detection as
// the rule types it), or nothing when it is not analysed; what the summary
// lists of it is noted on the way.
std::optional<CellAmount> amount_cell(const RowReader& in, Sample& s, int col, int slot, const LabUnit* row) {
    const TableReader::Shape& t = in.table();
    const Column& c = t.columns[static_cast<std::size_t>(col)];
    const auto read = read_amount(in.cell(col), t.separator);
    if (const std::string* why = std::get_if<std::string>(&read)) throw Fault{in.header(col), *why};
    const AmountCell& a = std::get<AmountCell>(read);
    if (a.kind == CellKind::NotAnalysed) {
        if (!in.blank(col)) s.notes.not_analysed_cells.push_back(in.header(col));
        if (slot > 0 && !s.gas_only) s.not_analysed.push_back(slot);
        return std::nullopt;
    }
    const LabUnit* unit = c.unit ? c.unit : row;
    if (!unit)
        throw Fault{in.header(Kind::Unit), "no unit: give the row's unit (" + lab_unit_names() +
                                               ") or the column's in its heading, as in \"" +
                                               std::string(split_heading(c.header).name) + " (mg/kg)\""};
    if (c.equivalents_only && unit->measure == Measure::Mass)
        throw Fault{in.header(col),
                    "alkalinity by mass says what it is measured as: head the column "
                    "alkalinity_as_CaCO3 or \"alkalinity (mg/L as CaCO3)\", or give it in meq"};
    double value = a.value;
    if (a.kind == CellKind::BelowDetection) {
        // As written, but for the limit's decimal separator.
        const std::string written = a.limit ? "<" + shortest(*a.limit) : std::string(in.value(col));
        s.notes.below_detection.push_back(in.header(col) + ": " + written);
        value = below_detection_value(a, t.below_detection);
        if (value == 0.0 && slot > 0 && !s.gas_only) {
            s.not_analysed.push_back(slot);
            s.below_detection_slots.emplace_back(slot, written);
        }
    }
    return CellAmount{col, slot, value, unit};
}

// The species a typed amount of the slot stands for: its form's weight and
// charge for slots 5 to 7, else the catalogue's.
TypedSpecies typed_species(const TableReader::Shape& t, int slot, int form) {
    const auto at = [](const std::vector<double>& v, int k) {
        return k >= 1 && static_cast<std::size_t>(k) <= v.size() ? v[static_cast<std::size_t>(k - 1)] : 0.0;
    };
    if (slot == 0) return {};
    if (slot >= 5 && slot <= 7 && form > 0) {
        const int first = slot == 5 ? 0 : slot == 6 ? 5 : 8;  // forms of slot 5: 1..5, 6: 6..8, 7: 9..10
        return {at(t.data.form_weights, first + form), form_charge(slot, form)};
    }
    return {at(t.data.slot_weights, slot), at(t.data.slot_charges, slot)};
}

// The forms of slots 5 to 7: the carbonate_as, sulfide_as and silica_as
// cells, or what an amount column's heading implies; the two must agree.
void read_forms(const RowReader& in, WaterGiven& given, const std::vector<CellAmount>& cells) {
    const TableReader::Shape& t = in.table();
    given.forms[1] = in.word(Kind::CarbonateAs, kCarbonate);
    given.forms[2] = in.word(Kind::SulfideAs, kSulfide);
    given.forms[3] = in.word(Kind::SilicaAs, kSilica);
    for (const CellAmount& a : cells) {
        const Column& c = t.columns[static_cast<std::size_t>(a.col)];
        if (a.slot < 5 || a.slot > 7 || c.form == 0) continue;
        std::optional<int>& f = given.forms[static_cast<std::size_t>(a.slot - 4)];
        const Kind k = kFormColumns[static_cast<std::size_t>(a.slot - 5)].first;
        if (f && *f != c.form)
            throw Fault{in.header(k), "the column " + io::quoted_text(c.header) +
                                          " gives its amount as another form "
                                          "than " +
                                          io::quoted_text(in.value(k)) + "; leave the cell blank"};
        f = c.form;
    }
}

// The density cell: a number in g/cm3, or Cl.
RowDensity read_density(const RowReader& in, Sample& s) {
    RowDensity d;
    if (in.blank(Kind::Density)) return d;
    d.given = true;
    if (same_ignoring_case(in.value(Kind::Density), "Cl"))
        d.from_chloride = s.density_from_cl = true;
    else
        s.density = in.number(Kind::Density);
    return d;
}

// The amounts typed in the row's dialogue unit.
void type_amounts(const RowReader& in, Sample& s, const WaterGiven& given, const std::vector<CellAmount>& cells) {
    const TableReader::Shape& t = in.table();
    Faults faults;
    for (const CellAmount& a : cells) {
        const Column& c = t.columns[static_cast<std::size_t>(a.col)];
        const int form = a.slot >= 5 && a.slot <= 7 ? given.forms[static_cast<std::size_t>(a.slot - 4)].value_or(0) : 0;
        const double density = s.density.value_or(0.0);
        const auto typed = typed_amount(a.value, *a.unit, *s.unit, density, typed_species(t, a.slot, form), c.measured);
        if (const std::string* why = std::get_if<std::string>(&typed)) {
            faults.all.push_back({in.header(a.col), *why});
            continue;
        }
        // Typed as a person would type the figure: to 15 significant digits,
        // so that 1000 mg/kg at 1.001 g/cm3 is 1001 mg/l, not 1000.9999999999999.
        const double x = io::rounded_to_digits(std::get<double>(typed), kTypedDigits);
        if (a.slot > 0)
            s.amount[static_cast<std::size_t>(a.slot)] = x;
        else
            s.others.emplace_back(c.name, x);
    }
    if (!faults.all.empty()) throw faults;
}

// The units the amounts were given in, each once, in table order.
std::string input_units(std::vector<CellAmount> cells) {
    std::stable_sort(cells.begin(), cells.end(),
                     [](const CellAmount& x, const CellAmount& y) { return x.col < y.col; });
    std::vector<std::string_view> seen;
    std::string out;
    for (const CellAmount& a : cells) {
        if (std::find(seen.begin(), seen.end(), a.unit->name) != seen.end()) continue;
        seen.push_back(a.unit->name);
        out += (out.empty() ? "" : ", ") + std::string(a.unit->name);
    }
    return out;
}

// The amount cells of the row, every fault of them together.
std::vector<CellAmount> amount_cells(const RowReader& in, Sample& s, WaterGiven& given, const LabUnit* row) {
    const TableReader::Shape& t = in.table();
    std::vector<CellAmount> cells;
    Faults faults;
    const auto take = [&](int col, int slot) {
        try {
            if (const auto a = amount_cell(in, s, col, slot, row)) {
                cells.push_back(*a);
                if (slot > 0) given.highest = slot;
            }
        } catch (const Fault& f) {
            // A fault of the row's unit is told once.
            if (std::none_of(faults.all.begin(), faults.all.end(),
                             [&](const Fault& g) { return g.column == f.column && g.message == f.message; }))
                faults.all.push_back(f);
        }
    };
    for (int slot = 1; slot <= t.nslots; ++slot) {
        const int col = t.component[static_cast<std::size_t>(slot)];
        if (col >= 0)
            take(col, slot);
        else if (!s.gas_only)
            s.not_analysed.push_back(slot);
    }
    for (int col : t.others) take(col, 0);
    if (!faults.all.empty()) throw faults;
    return cells;
}

// The water: unit, density, amounts, forms, additional species, pH and temperature.
WaterGiven read_water(const RowReader& in, Sample& s) {
    WaterGiven given;
    const LabUnit* row = row_unit(in);
    const RowDensity density = read_density(in, s);
    const std::vector<CellAmount> cells = amount_cells(in, s, given, row);
    s.notes.input_units = input_units(cells);
    std::vector<CellUnit> units;
    bool headed = false;  // a heading gives a unit
    for (const CellAmount& a : cells) {
        units.push_back({in.header(a.col), a.unit});
        headed = headed || in.table().columns[static_cast<std::size_t>(a.col)].unit;
    }
    if (!units.empty() || row || !s.gas_only) {
        const auto unit = dialogue_unit(units, row, density);
        if (const std::string* why = std::get_if<std::string>(&unit))
            throw Fault{in.header(Kind::Unit), *why == "no unit" ? "no unit: " + lab_unit_names() : *why};
        s.unit = std::get<WaterUnit>(unit);
    }
    // A density goes with mg/l; a table that names its units in the headings
    // may give one for the conversions and the warnings alone.
    if (density.given && s.unit != WaterUnit::MgPerLitre && !headed)
        throw Fault{in.header(Kind::Density), "a density is given only for an analysis in mg/l"};
    read_forms(in, given, cells);
    type_amounts(in, s, given, cells);

    if (!s.gas_only) {
        s.ph = in.required(Kind::PH, "pH");
        s.tempc = in.required(Kind::TempC, "temperature");
        s.notes.warnings = implausible(s.ph, s.tempc, s.density);
    }
    return given;
}

// The gas analysis: amounts, unit, the coupling figures and the mode.
void read_gas(const RowReader& in, Sample& s) {
    const TableReader::Shape& t = in.table();
    s.gas_amount.assign(static_cast<std::size_t>(t.ngas) + 1, 0.0);
    for (int j = 2; j <= t.ngas; ++j) {
        const int col = t.gas[static_cast<std::size_t>(j)];
        if (col < 0 || in.blank(col)) continue;
        s.gas_amount[static_cast<std::size_t>(j)] = *in.number(col);
        s.has_gas = true;
    }
    if (s.gas_only && !s.has_gas)
        throw Fault{in.header(Kind::GasOnly),
                    "gas calculations only need a gas analysis, and no gas: cell is filled in"};
    if (s.has_gas) {
        const std::optional<GasUnit> gas_unit = in.word(Kind::GasUnit, kGasUnits);
        if (!gas_unit)
            throw Fault{in.header(Kind::GasUnit), "the row has a gas analysis but no gas_unit (molpct or moles)"};
        s.gas_in_moles = *gas_unit == GasUnit::Moles;
        if (!s.steam_fraction) {
            s.gas_fraction = in.required(Kind::GasWeightFraction, "weight fraction of total gas in the discharge");
        } else if (!in.blank(Kind::GasWeightFraction)) {
            throw Fault{in.header(Kind::GasWeightFraction),
                        "give the gas_weight_fraction or the discharge enthalpy, not both: the steam fraction of "
                        "the enthalpy at the separator is the weight fraction of gas in the discharge"};
        } else {
            s.gas_fraction = *s.steam_fraction;
        }
        const Kind h2o = s.gas_in_moles ? Kind::GasH2OKg : Kind::GasH2OMoleFraction;
        const Kind other = s.gas_in_moles ? Kind::GasH2OMoleFraction : Kind::GasH2OKg;
        if (!in.blank(other))
            throw Fault{in.header(other), std::string(fixed_name(other)) + " does not go with gas_unit " +
                                              (s.gas_in_moles ? "moles" : "molpct")};
        s.gas_h2o = in.required(h2o, s.gas_in_moles ? "kilograms of H2O gas" : "mole fraction of H2O gas");
        if (!s.gas_only) {
            const std::optional<bool> subtract = in.word(Kind::GasMode, kGasModes);
            if (!subtract)
                throw Fault{in.header(Kind::GasMode), "the row has a gas analysis but no gas_mode (add or subtract)"};
            s.subtract = *subtract;
        }
    }
}

// The separator: its pressure (bar abs, bar g or MPa abs) or temperature,
// and the discharge enthalpy with the steam fraction it gives there.
void read_separation(const RowReader& in, Sample& s) {
    constexpr std::array<Kind, 4> kinds{Kind::SeparationBarAbs, Kind::SeparationBarGauge, Kind::SeparationMPaAbs,
                                        Kind::SeparationTempC};
    std::optional<Kind> given;
    for (Kind k : kinds) {
        if (in.blank(k)) continue;
        if (given)
            throw Fault{in.header(k), "the separation is given twice: in " + in.header(*given) + " and in " +
                                          in.header(k) + "; give one"};
        given = k;
    }
    s.enthalpy = in.number(Kind::DischargeEnthalpy);
    if (s.enthalpy && !given)
        throw Fault{in.header(Kind::DischargeEnthalpy),
                    "a discharge enthalpy needs the separation pressure or temperature of the water: "
                    "separation_pressure (bar abs), (bar g), (MPa abs) or separation_temp_C"};
    if (!given) return;
    const double v = *in.number(*given);
    const double bar = *given == Kind::SeparationBarGauge ? v + 1.01325
                       : *given == Kind::SeparationMPaAbs ? 10.0 * v
                                                          : v;
    const steam::Result<Separator> sep =
        *given == Kind::SeparationTempC ? separator_at_temperature(v) : separator_at_pressure(bar);
    if (!sep.ok())
        throw Fault{in.header(*given),
                    (*given == Kind::SeparationTempC ? "the separation temperature " : "the separation pressure ") +
                        io::quoted_text(in.value(*given)) +
                        " lies outside the steam tables: " + std::string(steam::describe(sep.fault))};
    s.separator = sep.value;
    if (!s.enthalpy) return;
    if (!(*s.enthalpy > 0.0))
        throw Fault{in.header(Kind::DischargeEnthalpy), "a discharge enthalpy is a positive number of kJ/kg"};
    const double y = steam_fraction(sep.value, *s.enthalpy);
    if (!(y < 1.0))
        throw Fault{in.header(Kind::DischargeEnthalpy),
                    "the discharge enthalpy " + shortest(*s.enthalpy) +
                        " kJ/kg is at or above that of saturated steam at the separator (" +
                        shortest(sep.value.vapour_enthalpy) + " kJ/kg): no water separates"};
    s.steam_fraction = y > 0.0 ? y : 0.0;
}

// The highest slot: as given, or the highest filled-in slot raised to every
// slot that the stoichiometry of a gas with an amount names.
void read_highest_index(const RowReader& in, Sample& s, int given_highest) {
    const TableReader::Shape& t = in.table();
    if (!in.blank(Kind::Nspec)) {
        const std::string_view text = in.value(Kind::Nspec);
        int n = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            throw Fault{in.header(Kind::Nspec), io::quoted_text(text) + " is not a whole number"};
        if (n < 0 || n > kSlots) throw Fault{in.header(Kind::Nspec), "nspec must lie between 0 and 70"};
        if (n > t.nslots)
            throw Fault{in.header(Kind::Nspec),
                        "KESTOBAN.QVN has only " + std::to_string(t.nslots) + " component lines from H+ on"};
        s.nspec = n;
        // Gas calculations only read no amount, so none is lost.
        for (int slot = n + 1; slot <= t.nslots && !s.gas_only; ++slot)
            if (s.amt(slot) != 0.0)
                throw Fault{in.header(t.component[static_cast<std::size_t>(slot)]),
                            "an amount in slot " + std::to_string(slot) + ", above nspec " + std::to_string(n) +
                                ", would not be read"};
    } else {
        s.nspec = given_highest;
        if (s.has_gas) {
            for (int j = 1; j <= t.ngas; ++j) {
                const double a = j == 1 ? s.gas_h2o : s.gas_amount[static_cast<std::size_t>(j)];
                if (a == 0.0) continue;
                for (int slot : t.data.gas_slots[static_cast<std::size_t>(j - 1)]) {
                    if (slot > t.nslots) {
                        const std::string col =
                            j == 1 ? in.header(s.gas_in_moles ? Kind::GasH2OKg : Kind::GasH2OMoleFraction)
                                   : in.header(t.gas[static_cast<std::size_t>(j)]);
                        throw Fault{col, "the gas " + t.data.gas_names[static_cast<std::size_t>(j - 1)] +
                                             " goes to slot " + std::to_string(slot) + ", but KESTOBAN.QVN has only " +
                                             std::to_string(t.nslots) + " component lines from H+ on"};
                    }
                    s.nspec = std::max(s.nspec, slot);
                }
            }
        }
    }
}

// What the water dialogue asks, against what the row gives: slots typed only
// in moles, the water of a moles analysis, the forms, room for the
// additional species.
void check_water(const RowReader& in, Sample& s, const std::array<std::optional<int>, 4>& forms) {
    const TableReader::Shape& t = in.table();
    if (!s.gas_only) {
        const int ist = s.by_weight() ? 3 : 1;
        if (s.by_weight()) {
            for (int slot = 1; slot <= 2 && slot <= t.nslots; ++slot)
                if (s.amt(slot) != 0.0)
                    throw Fault{in.header(t.component[static_cast<std::size_t>(slot)]),
                                "the dialogue asks for " + t.data.slot_names[static_cast<std::size_t>(slot - 1)] +
                                    " only in moles"};
        } else {
            if (!s.others.empty()) {
                for (int col : t.others)
                    if (!in.blank(col)) throw Fault{in.header(col), "additional species cannot be given in moles"};
            }
            if (s.nspec < 2 || s.amt(2) == 0.0) {
                const int col = t.nslots >= 2 ? t.component[2] : -1;
                throw Fault{col >= 0 ? in.header(col) : std::string("H2O"),
                            "an analysis in moles needs the kilograms of water in slot 2"};
            }
        }
        for (const auto& [kind, slot] : kFormColumns) {
            const std::size_t q = static_cast<std::size_t>(slot - 4);
            if (slot < ist || slot > s.nspec || s.amt(slot) == 0.0) continue;  // no form question
            if (!forms[q])
                throw Fault{in.header(kind), "the amount of " + t.data.slot_names[static_cast<std::size_t>(slot - 1)] +
                                                 " is not zero, so its form must be given"};
            s.form[q] = *forms[q];
        }
        if (s.by_weight() && !s.others.empty()) {
            const int first = t.others.front();
            if (s.nspec < 2)
                throw Fault{in.header(first),
                            "with nspec below 2, additional species would take the slots of H+ "
                            "and the water"};
            if (s.nspec + static_cast<int>(s.others.size()) > kSlots)
                throw Fault{in.header(first), std::to_string(s.others.size()) +
                                                  " additional species do not fit above nspec " +
                                                  std::to_string(s.nspec) + " in 70 slots"};
        }
        if (s.has_gas && s.by_weight() && s.nspec < 2)
            throw Fault{in.header(Kind::Nspec),
                        "a gas recombination needs the water, slot 2, so nspec must be 2 or more"};
    }
}

// The run files and the values their dialogue asks.
void read_run_files(const RowReader& in, Sample& s) {
    const TableReader::Shape& t = in.table();
    s.derrun = in.word(Kind::Derrun, kRunFiles).value_or(RunFile::No);
    s.pluvrun = in.word(Kind::Pluvrun, kRunFiles).value_or(RunFile::No);
    for (const auto& [kind, choice] : {std::pair{Kind::Derrun, s.derrun}, std::pair{Kind::Pluvrun, s.pluvrun}}) {
        if (s.gas_only && choice != RunFile::No)
            throw Fault{in.header(kind), "a run of gas calculations only writes no run files"};
        if (choice == RunFile::Gas && !s.has_gas)
            throw Fault{in.header(kind), "the .GAS variant needs a gas analysis in the row"};
    }
    const std::array<Kind, 3> mixing{Kind::Pfluid, Kind::Sinc, Kind::Slim};
    for (std::size_t k = 0; k < mixing.size(); ++k)
        if (const std::optional<double> v = in.number(mixing[k])) s.mixing[k] = *v;
    for (int slot = 1; slot <= t.nslots; ++slot) {
        const int col = t.mtrys[static_cast<std::size_t>(slot)];
        if (col < 0) continue;
        if (const std::optional<double> v = in.number(col)) {
            s.trial[static_cast<std::size_t>(slot)] = v;
            s.any_trial = true;
        }
    }
}

// Reads every cell of the row and checks that the dialogue can take it.
Sample read_sample(const RowReader& in) {
    Sample s;
    read_identity(in, s);
    const WaterGiven given = read_water(in, s);
    read_separation(in, s);
    read_gas(in, s);
    read_highest_index(in, s, given.highest);
    check_water(in, s, given.forms);
    read_run_files(in, s);
    return s;
}

// ---------------------------------------------------------------- the script

class Script {
public:
    void line(std::string_view s) {
        text_ += s;
        text_ += '\n';
    }
    void number(double v) { line(shortest(v)); }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// The gas dialogue up to the direction question.
void gas_answers(Script& out, const Sample& s, int ngas) {
    out.line(shortest(answer_of(s.gas_in_moles ? GasUnit::Moles : GasUnit::MolePercent)));
    for (int j = 2; j <= ngas; ++j) out.number(s.gas_amount[static_cast<std::size_t>(j)]);
    out.line("N");  // nothing to correct
    if (s.gas_in_moles)
        out.line(shortest(s.gas_h2o) + " " + shortest(s.gas_fraction));
    else
        out.line(shortest(s.gas_fraction) + " " + shortest(s.gas_h2o));
    out.line("N");  // keep these values
}

// The slots whose trial molality the dialogue asks: those of the converted
// water analysis, H+ and the water always leading them by weight.
std::vector<int> present_slots(const Sample& s) {
    std::vector<int> list;
    if (s.by_weight()) list = {1, 2};
    for (int slot = s.by_weight() ? 3 : 1; slot <= s.nspec; ++slot)
        if (s.amt(slot) != 0.0) list.push_back(slot);
    return list;
}

// The run-file menu: the equilibrium file first, then the mixing file; the
// trial molalities on the first pass when the row gives any.
void run_file_answers(Script& out, const Sample& s) {
    std::vector<std::pair<int, RunFile>> passes;
    if (s.derrun != RunFile::No) passes.emplace_back(1, s.derrun);
    if (s.pluvrun != RunFile::No) passes.emplace_back(2, s.pluvrun);
    if (passes.empty()) {
        out.line("0");
        return;
    }
    const FileParams defaults;
    for (std::size_t p = 0; p < passes.size(); ++p) {
        const auto [menu, choice] = passes[p];
        out.line(shortest(menu));
        // The gas variant is offered after every recombination.
        if (s.has_gas) out.line(choice == RunFile::Gas ? "Y" : "N");
        if (p == 0 && s.any_trial) {
            out.line("N");
            for (int slot : present_slots(s)) {
                const std::optional<double>& given = s.trial[static_cast<std::size_t>(slot)];
                // The dialogue sets slot 1 from the pH on entry to the menu.
                const double current = slot == 1 ? std::pow(10.0, -s.ph) : defaults.mtrys[slot];
                out.number(given.value_or(current));
            }
        } else {
            out.line("Y");  // keep the current trial molalities
        }
        if (menu == 2) out.line(shortest(s.mixing[0]) + " " + shortest(s.mixing[1]) + " " + shortest(s.mixing[2]));
        out.line(p + 1 < passes.size() ? "Y" : "N");
    }
}

std::string script_of(const Sample& s, const TableReader::Shape& t) {
    Script out;
    out.line(shortest(s.nspec));
    out.line(s.title);
    out.line(s.title2);
    out.line(s.gas_only ? "Y" : "N");
    if (s.gas_only) {
        gas_answers(out, s, t.ngas);
        return out.take();
    }

    const WaterUnit unit = *s.unit;
    out.line(shortest(answer_of(unit)));
    if (unit == WaterUnit::MgPerLitre) {
        if (s.density_from_cl) {
            out.line("2");
        } else {
            out.line("1");
            out.number(s.density.value_or(1.0));
        }
    }
    const int ist = s.by_weight() ? 3 : 1;
    for (int slot = ist; slot <= s.nspec; ++slot) {
        out.number(s.amt(slot));
        if (slot >= 5 && slot <= 7 && s.amt(slot) != 0.0)
            out.line(shortest(s.form[static_cast<std::size_t>(slot - 4)]));
    }
    if (s.by_weight()) {
        for (const auto& [name, amount] : s.others) {
            out.line(name);
            out.number(amount);
        }
        // The names stop by themselves once slot 70 is filled.
        if (s.nspec + static_cast<int>(s.others.size()) < kSlots) out.line("");
    }
    out.line("N");  // nothing to correct
    out.line(shortest(s.ph) + " " + shortest(s.tempc));

    out.line(s.has_gas ? "Y" : "N");
    if (s.has_gas) {
        gas_answers(out, s, t.ngas);
        out.line(s.subtract ? "2" : "1");
    }

    run_file_answers(out, s);
    return out.take();
}

}  // namespace

namespace {

// The unit of a row as the summary shows it: its name when the cell names
// one, else the cell as written.
std::string unit_as_given(const RowReader& in) {
    const std::string_view v = in.value(Kind::Unit);
    for (const auto& [name, unit] : kWaterUnits)
        if (same_ignoring_case(v, name)) return std::string(name_of(unit));
    if (const LabUnit* u = lab_unit(v)) return std::string(u->name);
    return std::string(v);
}

}  // namespace

RowResult TableReader::Shape::work_out(const TableRow& r) const {
    const RowReader in(*this, r);
    try {
        const Sample s = read_sample(in);
        Job job;
        job.row = r.row;
        job.sample = s.name;
        job.folder = s.name;
        job.answers = script_of(s, *this);
        job.unit = s.unit;
        job.has_gas = s.has_gas;
        job.gas_only = s.gas_only;
        job.derrun = s.derrun;
        job.pluvrun = s.pluvrun;
        job.separator = s.separator;
        job.discharge_enthalpy = s.enthalpy;
        job.steam_fraction = s.steam_fraction;
        job.notes = s.notes;
        for (int col : meta)
            job.notes.meta.emplace_back(columns[static_cast<std::size_t>(col)].header, in.value(col));
        job.not_analysed = s.not_analysed;
        job.below_detection_slots = s.below_detection_slots;
        return job;
    } catch (const Fault& f) {
        return RowError{r.row, std::string(in.value(Kind::Sample)), unit_as_given(in), f.column, f.message, {}};
    } catch (const Faults& f) {
        RowError e{
            r.row, std::string(in.value(Kind::Sample)), unit_as_given(in), f.all.front().column, f.all.front().message,
            {}};
        for (std::size_t k = 1; k < f.all.size(); ++k) e.more.emplace_back(f.all[k].column, f.all[k].message);
        return e;
    }
}

namespace {

HeaderNames header_names(const DataCatalogue& data, int nslots, int ngas) {
    HeaderNames n;
    for (int slot = 1; slot <= nslots; ++slot) {
        const std::string name(trim_right(data.slot_names[static_cast<std::size_t>(slot - 1)]));
        if (n.slots_named[name].empty()) n.components.push_back(name);
        n.slots_named[name].push_back(slot);
    }
    n.columns = n.components;
    for (const FixedColumn& f : kFixed) n.columns.emplace_back(f.name);
    for (int j = 2; j <= ngas; ++j) n.gases.emplace_back(trim_right(data.gas_names[static_cast<std::size_t>(j - 1)]));
    return n;
}

}  // namespace

// The closest names to a name that matches none, for the message; none once
// more faults are found than a message shows.
std::string TableReader::Shape::suggestion(std::string_view name, const std::vector<std::string>& candidates) const {
    if (errors.size() >= kShownFaults || candidates.empty()) return "";
    return "; the closest names: " + closest(name.substr(0, kSampleChars), candidates);
}

// A table error of the header row.
void TableReader::Shape::header_fault(const std::string& col, std::string message) {
    errors.push_back({1, col, std::move(message)});
}

// The one slot a component name stands for (prefix: "" for a component
// column, "mtrys:"), or -1 after a table error.
int TableReader::Shape::slot_of(const HeaderNames& names, const std::string& col, std::string_view name,
                                std::string_view prefix) {
    const auto it = names.slots_named.find(name);
    if (it == names.slots_named.end()) {
        if (prefix.empty())
            header_fault(col, "the column " + io::quoted_text(col) +
                                  " is no column of the table and names no component of "
                                  "KESTOBAN.QVN" +
                                  suggestion(name, names.columns));
        else
            header_fault(col, "KESTOBAN.QVN has no component " + io::quoted_text(name) + " for the column " +
                                  io::quoted_text(col) + suggestion(name, names.components));
        return -1;
    }
    if (it->second.size() > 1) {
        header_fault(col, "KESTOBAN.QVN gives the name " + io::quoted_text(name) + " to slots " +
                              std::to_string(it->second[0]) + " and " + std::to_string(it->second[1]) +
                              ", so the column is ambiguous");
        return -1;
    }
    return it->second.front();
}

// A gas: column: the gas slot it names, or a table error.
void TableReader::Shape::gas_column(const HeaderNames& names, const std::string& h, std::string_view gas_name, int c) {
    const std::string water = ngas >= 1 ? std::string(trim_right(data.gas_names[0])) : "H2O";
    if (gas_name == "H2O" || gas_name == water) {
        header_fault(h,
                     "the H2O gas is given by gas_h2o_mole_fraction (molpct) or gas_h2o_kg (moles), "
                     "not by a gas: column");
        return;
    }
    std::vector<int> found;
    for (int j = 2; j <= ngas; ++j)
        if (names.gases[static_cast<std::size_t>(j - 2)] == gas_name) found.push_back(j);
    if (found.empty())
        header_fault(h, "GAS.STO has no gas " + io::quoted_text(gas_name) + suggestion(gas_name, names.gases));
    else if (found.size() > 1)
        header_fault(h, "GAS.STO gives the name " + io::quoted_text(gas_name) + " to gas slots " +
                            std::to_string(found[0]) + " and " + std::to_string(found[1]) +
                            ", so the column is ambiguous");
    else
        gas[static_cast<std::size_t>(found.front())] = c;
}

// An amount column, as the database names its species or as a laboratory
// writes it ("Na (mg/kg)", "SO4", "B", "NH4-N", "alkalinity (mg/L as
// CaCO3)"); keyed by its slot, so that two names of one slot are found.
void TableReader::Shape::component_column(Column& col, int c, std::string& key) {
    const std::string& h = col.header;
    col.kind = Kind::Component;
    key = "component:" + h;
    const Heading heading = split_heading(h);
    if (!heading.unit_text.empty() && !heading.unit) {
        header_fault(h, "the unit " + io::quoted_text(heading.unit_text) + " of the column " + io::quoted_text(h) +
                            " is none the batch knows; the units: " + lab_unit_names());
        return;
    }
    std::vector<SlotSpecies> slots;
    slots.reserve(static_cast<std::size_t>(nslots));
    for (int slot = 1; slot <= nslots; ++slot)
        slots.push_back({trim_right(data.slot_names[static_cast<std::size_t>(slot - 1)])});
    const ComponentMatch m = match_component(heading.name, heading.as, slots);
    if (!m.error.empty()) {
        header_fault(h, m.error);
        return;
    }
    if (!m.component) {
        std::vector<std::string_view> fixed_names;
        fixed_names.reserve(kFixed.size());
        for (const FixedColumn& f : kFixed) fixed_names.push_back(f.name);
        header_fault(
            h, "the column " + io::quoted_text(h) +
                   " is no column of the table and names no component of KESTOBAN.QVN" +
                   (errors.size() >= kShownFaults
                        ? std::string()
                        : "; the closest names: " +
                              closest_names(heading.name.substr(0, std::min(heading.name.size(), kSampleChars)), slots,
                                            fixed_names)));
        return;
    }
    col.index = m.component->slot;
    col.unit = heading.unit;
    col.measured = m.component->measured;
    col.form = m.component->form;
    col.equivalents_only = m.component->equivalents_only;
    key = "component:" + std::to_string(col.index);
    component[static_cast<std::size_t>(col.index)] = c;
}

// Column c of the header: its kind and what it names; the key by which a
// repeat of it is found (empty for a column without a header).
Column TableReader::Shape::header_column(const HeaderNames& names, std::string_view cell, int c, std::string& key) {
    Column col;
    col.header = std::string(trim(cell));
    const std::string& h = col.header;
    if (h.empty()) {
        col.kind = Kind::NoHeader;
    } else if (const auto bad = std::find_if(h.begin(), h.end(), control); bad != h.end()) {
        // A heading may become an answer line (other:NAME): it holds a name.
        header_fault(
            h, "a heading cannot hold a control character (" + io::escaped_text(std::string_view(&*bad, 1)) + ")");
    } else if (auto fixed_col = std::find_if(kFixed.begin(), kFixed.end(),
                                             [&](const FixedColumn& f) { return same_ignoring_case(h, f.name); });
               fixed_col != kFixed.end()) {
        col.kind = fixed_col->kind;
        key = "fixed:" + std::string(fixed_name(col.kind));
        fixed[static_cast<std::size_t>(col.kind)] = c;
    } else if (auto other = after_prefix(h, "other:")) {
        col.kind = Kind::Other;
        col.name = std::string(*other);
        key = "other:" + col.name;
        if (col.name.empty())
            header_fault(h, "an other: column must name its species");
        else if (col.name.size() > kOtherNameChars)
            header_fault(h, "the species name " + io::quoted_text(col.name) + " is longer than 20 characters");
        else
            others.push_back(c);
    } else if (auto gas_name = after_prefix(h, "gas:")) {
        col.kind = Kind::Gas;
        key = "gas:" + std::string(*gas_name);
        gas_column(names, h, *gas_name, c);
    } else if (auto trial_name = after_prefix(h, "mtrys:")) {
        col.kind = Kind::Mtrys;
        key = "mtrys:" + std::string(*trial_name);
        col.index = slot_of(names, h, *trial_name, "mtrys:");
        if (col.index > 0) mtrys[static_cast<std::size_t>(col.index)] = c;
    } else if (const auto meta_name = metadata_name(h)) {
        col.kind = Kind::Meta;
        col.name = std::string(*meta_name);
        key = "meta:" + lowered(col.name);
        if (col.name.empty())
            header_fault(h, "a meta: column must name what it holds");
        else
            meta.push_back(c);
    } else {
        component_column(col, c, key);
    }
    return col;
}

void TableReader::Shape::read_header(const std::vector<std::string>& header) {
    fixed.fill(-1);
    component.fill(-1);
    mtrys.fill(-1);
    gas.assign(static_cast<std::size_t>(ngas) + 1, -1);
    const HeaderNames names = header_names(data, nslots, ngas);
    std::map<std::string, std::string, std::less<>> seen;  // a key of each column, to find repeats
    for (std::size_t c = 0; c < header.size(); ++c) {
        std::string key;
        Column col = header_column(names, header[c], static_cast<int>(c), key);
        if (!key.empty()) {
            auto [it, fresh] = seen.emplace(key, col.header);
            if (!fresh)
                header_fault(col.header, "the columns " + io::quoted_text(it->second) + " and " +
                                             io::quoted_text(col.header) + " are one and the same");
        }
        columns.push_back(std::move(col));
    }
    if (fixed[static_cast<std::size_t>(Kind::Sample)] < 0) header_fault("sample", "the table has no sample column");
}

// ---------------------------------------------------------------- reading

std::size_t TextSource::read(char* buf, std::size_t n) {
    const std::size_t k = std::min(n, text_.size());
    std::copy_n(text_.data(), k, buf);
    text_.remove_prefix(k);
    return k;
}

namespace {

// libcsv grows its buffer for the field it reads; refused beyond a cell's
// limit (and one block of libcsv's), so that a field of any length takes no
// more memory than that: the parse stops there.
void* capped_realloc(void* p, std::size_t n) {
    constexpr std::size_t kBlockOfLibcsv = 128;
    return n > TableReader::kCellLimit + kBlockOfLibcsv ? nullptr : std::realloc(p, n);
}

constexpr std::size_t kReadBlock = std::size_t{64} * 1024;

}  // namespace

// libcsv fed a block at a time. Complete records wait in `ready` (at most a
// block's worth); the rows are numbered as a spreadsheet does: every unquoted
// line end ends a row, an empty line included, and CR LF is one line end.
struct TableReader::Reading {
    explicit Reading(ByteSource& s) : source(s) {}
    ~Reading() {
        if (parser_ready) csv_free(&parser);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    ByteSource& source;
    csv_parser parser{};
    bool parser_ready = false;
    bool ended = false;  // the source is read to its end
    std::deque<TableRow> ready;
    TableRow current;          // the record being read
    std::size_t fields = 0;    // fields of the current record so far
    std::size_t bytes = 0;     // bytes of its fields
    bool header_read = false;  // the header is out: later records are kept to its width
    std::size_t width = 0;     // the header's columns
    int rows = 0;              // records ended so far
    bool after_cr = false;     // the last record ended at a CR
    bool out_of_memory = false;
    std::optional<TableError> fault;  // where the reading stopped
    std::string block;
    char forced_separator = 0;  // the separator asked for; 0: found from the first line
    char separator = ',';

    // The reading stops at the current record; column: the field at fault,
    // or none when the fault lies in no one field.
    void stop(std::optional<std::size_t> column, std::string message) {
        if (fault) return;
        fault = TableError{rows + 1, "", std::move(message)};
        column_at_fault = column;
    }
    std::optional<std::size_t> column_at_fault;
    // The heading of the column at fault (as headed, or "column N").
    std::string fault_column(const std::vector<Column>& columns) const {
        if (!column_at_fault) return "";
        const std::size_t c = *column_at_fault;
        if (c < columns.size() && !columns[c].header.empty()) return columns[c].header;
        return "column " + std::to_string(c + 1);
    }

    static void on_field(void* s, std::size_t n, void* self) {
        auto& r = *static_cast<Reading*>(self);
        r.after_cr = false;
        const std::size_t column = r.fields++;
        if (r.fault) return;
        if (n > kCellLimit) return r.stop(column, "the cell is longer than 65,536 bytes");
        if ((r.bytes += n) > kRowLimit) return r.stop(column, "the row is longer than 1 MiB");
        if (!r.header_read && column >= kColumnLimit) return r.stop(column, "the header has more than 65,536 columns");
        const std::string_view cell(s == nullptr ? "" : static_cast<const char*>(s), n);
        try {
            if (!r.header_read || column < r.width)
                r.current.cells.emplace_back(cell);
            else if (r.current.beyond < 0 && !trim(cell).empty())
                r.current.beyond = static_cast<int>(column);
        } catch (const std::bad_alloc&) {
            r.out_of_memory = true;
        }
    }

    static void on_row_end(int ch, void* self) {
        auto& r = *static_cast<Reading*>(self);
        if (ch == '\n' && r.after_cr && r.fields == 0) {
            r.after_cr = false;  // the LF of a CR LF
            return;
        }
        r.after_cr = ch == '\r';
        ++r.rows;
        TableRow row = std::move(r.current);
        r.current = TableRow{};
        r.fields = 0;
        r.bytes = 0;
        if (r.fault) return;  // nothing after a fault
        row.row = r.rows;
        const bool blank = row.beyond < 0 && std::all_of(row.cells.begin(), row.cells.end(),
                                                         [](const std::string& c) { return trim(c).empty(); });
        if (blank && r.header_read) return;
        if (!r.header_read) {
            // The header: the rows after it are kept to its width.
            r.header_read = true;
            r.width = row.cells.size();
        }
        try {
            r.ready.push_back(std::move(row));
        } catch (const std::bad_alloc&) {
            r.out_of_memory = true;
        }
    }

    // Reads and parses one block; at the end of the source, ends the parse.
    void feed() {
        if (!parser_ready) {
            if (csv_init(&parser, CSV_STRICT | CSV_REPALL_NL | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
            csv_set_realloc_func(&parser, capped_realloc);
            parser_ready = true;
            if (!start()) return;  // only the byte-order mark so far
        } else {
            block.resize(kReadBlock);
            block.resize(source.read(block.data(), block.size()));
        }
        if (block.empty()) {
            finish();
            return;
        }
        const std::size_t used = csv_parse(&parser, block.data(), block.size(), on_field, on_row_end, this);
        if (out_of_memory) throw std::bad_alloc();
        if (used != block.size()) parse_fault();
    }

    // The first block, from the table's first line whole: its encoding
    // checked, its separator found (or forced), a byte-order mark and an
    // Excel "sep=" line left out; false when nothing is left of it but the
    // source goes on, or the table cannot be read.
    bool start() {
        block.clear();
        std::string piece(kReadBlock, '\0');
        bool more = true;
        std::optional<Dialect> dialect;
        while (!dialect && !fault) {
            const std::size_t n = more ? source.read(piece.data(), piece.size()) : 0;
            block.append(piece, 0, n);
            more = n > 0;
            if (const Encoding e = encoding_of(std::string_view(block).substr(0, 4)); e != Encoding::Utf8) {
                stop(std::nullopt, refusal(e));
                return false;
            }
            const auto found = detect_dialect(block, !more || block.size() > kRowLimit, forced_separator);
            if (const std::string* why = std::get_if<std::string>(&found))
                stop(std::nullopt, *why);
            else
                dialect = std::get<std::optional<Dialect>>(found);
        }
        if (fault) return false;
        // NUL bytes further on in the first block.
        if (encoding_of(block) != Encoding::Utf8) {
            stop(std::nullopt, refusal(encoding_of(block)));
            return false;
        }
        separator = dialect->separator;
        csv_set_delim(&parser, static_cast<unsigned char>(separator));
        block.erase(0, dialect->header_offset);
        return !block.empty() || !more;
    }

    void finish() {
        ended = true;
        if (csv_fini(&parser, on_field, on_row_end, this) != 0)
            stop(std::nullopt, "not valid CSV: a quoted field is not closed before the end of the table");
        if (out_of_memory) throw std::bad_alloc();
    }

    void parse_fault() {
        if (csv_error(&parser) == CSV_EPARSE)
            stop(std::nullopt,
                 "not valid CSV: a quote stands inside a field that does not begin with one, "
                 "or a quoted field goes on after its closing quote");
        else
            stop(fields, "the cell is longer than 65,536 bytes");
    }

    // Reads on until a record is ready, the source ends or the reading stops.
    void fill() {
        while (ready.empty() && !ended && !fault) {
            try {
                feed();
            } catch (const io::Failure& f) {
                fault = TableError{rows + 1, "", f.message()};
            }
        }
    }
};

TableReader::TableReader(ByteSource& source, DataCatalogue data, Options options)
    : shape_(std::make_unique<Shape>()), reading_(std::make_unique<Reading>(source)) {
    Shape& t = *shape_;
    t.data = std::move(data);
    t.below_detection = options.below_detection;
    t.nslots = static_cast<int>(std::min<std::size_t>(t.data.slot_names.size(), kSlots));
    t.ngas = static_cast<int>(t.data.gas_names.size());
    t.data.gas_slots.resize(t.data.gas_names.size());

    Reading& r = *reading_;
    r.forced_separator = options.separator;
    r.fill();
    t.separator = r.separator;
    if (r.ready.empty()) {
        if (r.fault) {
            TableError e = *r.fault;
            e.column = r.fault_column({});
            t.errors.push_back(std::move(e));
        } else {
            t.errors.push_back({1, "", "the table is empty: it has no header"});
        }
        return;
    }
    const TableRow header = std::move(r.ready.front());
    r.ready.pop_front();
    t.read_header(header.cells);
    next_row_ = 2;
}

TableReader::~TableReader() = default;

const std::vector<TableError>& TableReader::header_errors() const { return shape_->errors; }

std::optional<TableRow> TableReader::next() {
    if (!shape_->errors.empty()) return std::nullopt;
    Reading& r = *reading_;
    r.fill();
    if (r.ready.empty()) {
        if (r.fault && !stopped_) {
            stopped_ = *r.fault;
            stopped_->column = r.fault_column(shape_->columns);
        }
        return std::nullopt;
    }
    TableRow row = std::move(r.ready.front());
    r.ready.pop_front();
    // The first row with a usable sample name holds it; names that differ
    // only in case count as one, as they would name one folder on some file
    // systems. Only the names are kept.
    const int sample_col = shape_->fixed[static_cast<std::size_t>(Kind::Sample)];
    const std::string_view name = static_cast<std::size_t>(sample_col) < row.cells.size()
                                      ? trim(row.cells[static_cast<std::size_t>(sample_col)])
                                      : std::string_view();
    if (!name.empty() && !unsafe_sample(name)) {
        const int first = first_row_of_name_.first_row(lowered(name), row.row);
        if (first != row.row) row.repeated_from = first;
    }
    // Only now is the row handed out: a row whose name could not be kept
    // (no memory) is a row not read.
    next_row_ = row.row + 1;
    return row;
}

const std::optional<TableError>& TableReader::stopped() const { return stopped_; }

int TableReader::next_row() const { return next_row_; }

RowResult TableReader::work_out(const TableRow& row) const { return shape_->work_out(row); }

// ---------------------------------------------------------------- names

std::string_view NameRows::name_at(std::uint32_t at) const {
    return std::string_view(text_).substr(at + 5, static_cast<unsigned char>(text_[at]));
}

int NameRows::row_at(std::uint32_t at) const {
    int row = 0;
    std::memcpy(&row, text_.data() + at + 1, sizeof row);
    return row;
}

// Twice the slots, the names placed anew: at most half the slots are taken.
void NameRows::grow() {
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * slots_.size()), 0);
    for (const std::uint32_t s : slots_) {
        if (s == 0) continue;
        std::size_t k = std::hash<std::string_view>{}(name_at(s - 1)) & (slots.size() - 1);
        while (slots[k] != 0) k = (k + 1) & (slots.size() - 1);
        slots[k] = s;
    }
    slots_ = std::move(slots);
}

int NameRows::first_row(std::string_view name, int row) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t k = std::hash<std::string_view>{}(name) & (slots_.size() - 1);
    for (; slots_[k] != 0; k = (k + 1) & (slots_.size() - 1))
        if (name_at(slots_[k] - 1) == name) return row_at(slots_[k] - 1);
    // A sample name is at most 64 bytes; the places fit 32 bits.
    if (name.size() > 255 || text_.size() + 5 + name.size() >= UINT32_MAX) throw std::bad_alloc();
    slots_[k] = static_cast<std::uint32_t>(text_.size()) + 1;
    text_ += static_cast<char>(name.size());
    char bytes[sizeof row];
    std::memcpy(bytes, &row, sizeof row);
    text_.append(bytes, sizeof row);
    text_ += name;
    ++count_;
    return row;
}

// ---------------------------------------------------------------- the table whole

struct Table::Impl {
    explicit Impl(std::string_view csv) : source(csv) {}
    TextSource source;
    std::unique_ptr<TableReader> reader;
    std::vector<TableRow> rows;
    std::vector<TableError> errors;
};

Table::Table(std::string_view csv, DataCatalogue data, TableReader::Options options) {
    auto impl = std::make_shared<Impl>(csv);
    impl->reader = std::make_unique<TableReader>(impl->source, std::move(data), options);
    impl->errors = impl->reader->header_errors();
    if (impl->errors.empty()) {
        while (std::optional<TableRow> r = impl->reader->next()) impl->rows.push_back(std::move(*r));
        if (impl->reader->stopped()) {
            impl->errors.push_back(*impl->reader->stopped());
            impl->rows.clear();
        }
    }
    impl_ = std::move(impl);
}

const std::vector<TableError>& Table::errors() const { return impl_->errors; }

std::size_t Table::size() const { return impl_->rows.size(); }

RowResult Table::row(std::size_t k) const { return impl_->reader->work_out(impl_->rows.at(k)); }

std::vector<RowResult> Table::rows() const {
    std::vector<RowResult> out;
    out.reserve(size());
    for (std::size_t k = 0; k < size(); ++k) out.push_back(row(k));
    return out;
}

}  // namespace halmor::batch
