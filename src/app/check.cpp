/*
 * Checks the two data files a run reads, KESTOBAN.QVN and GAS.STO, and writes each finding to the
 * console as one line, then a verdict. check_data_files runs check_kestoban first. That function
 * finds the component species through scan_catalogue and checks each component line's tabs,
 * formula weight and charge. It then checks the slots the dialogue gives special meaning, and the
 * lines after the last one read. The Catalogue it returns, holding names and charges by slot, goes
 * to check_gas_sto, which reads gas lines as a run does and sums each gas's term charges against
 * it. Report counts errors and warnings; only errors make the result 2 instead of 0.
 */
#include "app/check.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aqueous/catalogue.hpp"
#include "gas/gas.hpp"
#include "io/failure.hpp"
#include "io/files.hpp"
#include "io/line_io.hpp"
#include "io/text.hpp"
#include "model/records.hpp"
#include "model/special_slots.hpp"

namespace halmor {

namespace {

// Each finding becomes one console line and is counted; the file-and-line forms prefix "FILE line
// N: ", and the counts decide the verdict in check_data_files.
class Report {
public:
    explicit Report(io::Console& console) : console_(console) {}
    void error(const std::string& file, int line, const std::string& what) {
        ++errors_;
        say(file + " line " + std::to_string(line) + ": " + what);
    }
    void warning(const std::string& file, int line, const std::string& what) {
        ++warnings_;
        say(file + " line " + std::to_string(line) + ": warning: " + what);
    }
    // For a message that already says where it comes from, such as an io::Failure's.
    void error(const std::string& what) {
        ++errors_;
        say(what);
    }
    // Writes without counting; used for the per-file summaries and the final verdict.
    void say(const std::string& line) { console_.write(line + "\n"); }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    io::Console& console_;
    int errors_ = 0;
    int warnings_ = 0;
};

// "columns 21-22"
std::string columns_text(io::Columns c) { return "columns " + std::to_string(c.first) + "-" + std::to_string(c.last); }

// Columns c of a line as a run reads them: a short line counts as filled with blanks.
std::string field_text(std::string_view line, io::Columns c) {
    // Starts as blanks of the field's width and copies in only what the line holds from the
    // field's first column. Example: columns 21-22 on a 21-character line copy one character,
    // giving "x "; on a 3-character line nothing is copied and the result is two blanks.
    std::string text(static_cast<std::size_t>(c.last - c.first + 1), ' ');
    const auto first = static_cast<std::size_t>(c.first - 1);
    if (first < line.size())
        text.replace(0, std::min(text.size(), line.size() - first), line.substr(first, text.size()));
    return text;
}

// Column k (from 1) of a line, a blank beyond its end.
char column(std::string_view line, int k) {
    // A k of 0 wraps to a huge index, so it reads as a blank like any column beyond the end.
    const auto at = static_cast<std::size_t>(k - 1);
    return at < line.size() ? line[at] : ' ';
}

// A charge as a chemist writes it: +2, -1, 0.
std::string signed_text(double z) { return (z > 0.0 ? "+" : "") + io::shortest(z); }

// "a", "a and b", "a, b and c"
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        // The separator goes before item k: " and " before the last item, ", " before the others,
        // so three items give "a, b and c".
        if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
        text += items[k];
    }
    return text;
}

// A field a run reads from a line of a data file, by what it holds.
struct Field {
    const char* what;
    io::Columns at;
};

// A tab among the columns a run reads: the run takes it as one column where
// an editor shows it wider, so the fields from there on are not where they
// appear. True when there is one (an error).
bool check_tab(Report& report, const std::string& file, int n, std::string_view line, std::span<const Field> fields) {
    // Takes the fields as ordered by column, so the last field ends the columns a run reads; a tab
    // at or beyond that column (or with no fields) does no harm and passes.
    const int last = fields.empty() ? 0 : fields.back().at.last;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || static_cast<int>(tab) >= last) return false;
    const int at = static_cast<int>(tab) + 1;
    std::vector<std::string> shifted;
    // Every field ending at or after the tab's column is read from other columns, including a
    // field the tab sits inside.
    for (const Field& f : fields)
        if (f.at.last >= at) shifted.push_back(std::string(f.what) + " (" + columns_text(f.at) + ")");
    report.error(file, n,
                 "a tab in column " + std::to_string(at) +
                     ": a run reads a tab as one column, so what an editor shows as " + listed(shifted) +
                     " is read from other columns; use blanks");
    return true;
}

// ---------------------------------------------------------------------------
// KESTOBAN.QVN

constexpr std::array<Field, 3> kComponentFields{
    {{"the name", kNameColumns}, {"the charge", kChargeColumns}, {"the formula weight", kWeightColumns}}};

// names and charges are kept in component order, so slot k is at index k - 1; an empty Catalogue
// (no H+ line, or a Failure) tells check_terms there is nothing to judge charges by.
struct Catalogue {
    int first_line = 0;              // the H+ line
    std::vector<std::string> names;  // [slot - 1]
    std::vector<double> charges;
};

// Kept whole so a component's line can be found by its line number minus one, and so the lines
// past the last one read can be scanned.
std::vector<std::string> lines_of(int dir, std::string_view name) {
    io::DataFile data(dir, name);
    std::vector<std::string> lines;
    std::string_view line;
    while (data.next(line)) lines.emplace_back(line);
    return lines;
}

// The species name in the name's columns: their first word.
std::string_view first_word(std::string_view field) {
    // Tabs count as blanks here, so "  SO4--  x" gives "SO4--".
    const std::string_view trimmed = io::trimmed(field, " \t");
    return trimmed.substr(0, trimmed.find_first_of(" \t"));
}

// The charge a species name states by the signs at its end (Na+ +1, SO4--
// -2, Fe(OH)2+ +1); none for a name without them (H2O, SiO2(aq), Fe+3).
std::optional<int> stated_charge(std::string_view field) {
    const std::string_view name = first_word(field);
    // Only a final '+' or '-' states a charge, so "Fe+3" states none.
    if (name.empty() || (name.back() != '+' && name.back() != '-')) return std::nullopt;
    const char sign = name.back();
    int count = 0;
    // Counts the run of the final sign only: "SO4--" gives -2, and a name ending "+-" gives -1.
    for (auto it = name.rbegin(); it != name.rend() && *it == sign; ++it) ++count;
    return sign == '+' ? count : -count;
}

bool is_forced(int slot) {
    for (const ForcedSpecies& f : kForcedSpecies)
        if (f.slot == slot) return true;
    return false;
}

// The charge read from columns 21-22 against the one the name states. A
// contradiction is an error: the charge balance and every figure made from it
// count the columns, whatever the name says. The forced slots take another
// name (their own check follows).
void check_charge(Report& report, const std::string& file, const CatalogueScan::Component& c, int slot,
                  std::string_view line) {
    // Compared exactly against the double read from the charge columns; "Cl-" with "-1" in columns
    // 21-22 passes, and so does any forced slot, whose name is checked in check_roles.
    const std::string name_field = field_text(line, kNameColumns);
    const std::optional<int> stated = stated_charge(name_field);
    if (is_forced(slot) || !stated || c.charge == static_cast<double>(*stated)) return;
    const std::string_view species = first_word(name_field);
    const std::string held = field_text(line, kChargeColumns);
    std::string what = "the charge of " + std::string(species) + " reads as " + signed_text(c.charge) + " (" +
                       columns_text(kChargeColumns) +
                       (io::trimmed(held).empty() ? " are blank" : " hold \"" + held + "\"") + "); the name says " +
                       signed_text(*stated);
    // A lone character in the name field's last column, after a blank, looks like a charge sign or
    // digit that slipped one column left, so the message adds that guess.
    const char last = column(line, kNameColumns.last);
    if (last != ' ' && column(line, kNameColumns.last - 1) == ' ')
        what += "; column " + std::to_string(kNameColumns.last) + " holds \"" + std::string(1, last) +
                "\", among the name's columns: has the charge moved one column left?";
    report.error(file, c.line, what);
}

// The lines after the 70th that read as component lines are never read by a run.
void check_unread(Report& report, const std::string& file, const std::vector<std::string>& lines, int after) {
    int count = 0;
    std::string first;
    // Starts at index after, the 0-based index of the line just past those a run read, which is
    // why the warning names line after + 1.
    for (auto k = static_cast<std::size_t>(after); k < lines.size(); ++k) {
        Name name;
        double charge = 0.0;
        double weight = 0.0;
        std::string trouble;
        // A line counts only if it reads cleanly, has a name, reaches the weight's last column and
        // has a positive weight; the first line that fails ends the count, so only a continuous
        // run of such lines is reported.
        const bool component =
            read_line(lines[k], trouble, kComponentLine, name, charge, weight) == io::ReadStatus::Done &&
            !name.is_blank() && lines[k].size() >= kWeightLastColumn && weight > 0.0;
        if (!component) break;
        if (count++ == 0) first = name.trimmed();
    }
    if (count > 0)
        report.warning(file, after + 1,
                       std::to_string(count) + " component line" + (count == 1 ? " follows" : "s follow") +
                           " the 70th, from " + first + " on; a run reads 70 at most, so " +
                           (count == 1 ? "it is" : "they are") + " never read");
}

// Why no line is the H+ line, when one nearly is.
std::string near_key(const std::vector<std::string>& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Only the key's width at the start of each line is looked at; the first line beginning
        // "H+" with a tab in that width is named as the likely reason.
        const std::string_view head = std::string_view(lines[k]).substr(0, kHPlusKey.size());
        if (head.starts_with("H+") && head.find('\t') != std::string_view::npos)
            return " (line " + std::to_string(k + 1) + " begins with \"H+\" and a tab: the key needs blanks)";
    }
    return {};
}

void check_components(Report& report, const std::string& file, const CatalogueScan& scan,
                      const std::vector<std::string>& lines, Catalogue& cat) {
    // slot counts the components from 1 in scan order, matching the index names and charges get
    // below.
    int slot = 0;
    for (const CatalogueScan::Component& c : scan.components) {
        ++slot;
        const std::string_view line = lines[static_cast<std::size_t>(c.line - 1)];
        check_tab(report, file, c.line, line, kComponentFields);
        // The checks are chained so each line gets at most one of them: a Bad read reports only
        // its trouble, and a short line is reported before its weight, which reads as 0 when the
        // line stops early.
        if (c.status == io::ReadStatus::Bad)
            report.error(file, c.line, c.trouble);
        else if (c.length < kWeightLastColumn)
            report.error(file, c.line,
                         "the line ends in column " + std::to_string(c.length) + ", before the formula weight (" +
                             columns_text(kWeightColumns) + "), which reads as 0");
        else if (c.weight <= 0.0)
            report.error(file, c.line, "the formula weight (" + columns_text(kWeightColumns) + ") is not positive");
        // A Bad line's charge may not have been read, so its charge check is skipped.
        if (c.status != io::ReadStatus::Bad) check_charge(report, file, c, slot, line);
        // Every component is kept, bad ones too, so later indices still match slots.
        cat.names.emplace_back(c.name.trimmed());
        cat.charges.push_back(c.charge);
    }
}

void check_roles(Report& report, const std::string& file, const Catalogue& cat) {
    const int count = static_cast<int>(cat.names.size());
    // The forced element ions keep the database's charge.
    for (const ForcedSpecies& f : kForcedSpecies) {
        // Forced slots past the end of a short catalogue are skipped; the line named is counted
        // from the H+ line.
        if (f.slot > count) continue;
        const double z = cat.charges[static_cast<std::size_t>(f.slot - 1)];
        if (z != f.charge)
            report.warning(file, cat.first_line + f.slot - 1,
                           "slot " + std::to_string(f.slot) + " is taken as " + f.name +
                               ", but keeps this line's charge, " + io::shortest(z) +
                               ", which the charge balance counts");
    }
    for (const slot::Role& s : slot::kRoles) {
        if (s.slot > count) continue;
        const std::string& name = cat.names[static_cast<std::size_t>(s.slot - 1)];
        bool expected = false;
        // A slot is as expected when its name contains any non-empty part as a substring; a role
        // whose parts are all empty always warns.
        for (std::string_view part : s.names)
            expected = expected || (!part.empty() && name.find(part) != std::string::npos);
        if (!expected)
            report.warning(file, cat.first_line + s.slot - 1,
                           "slot " + std::to_string(s.slot) + " holds \"" + name +
                               "\", but the dialogue treats it as " + std::string(s.role));
    }
}

Catalogue check_kestoban(int dir, Report& report) {
    const std::string file(kCatalogueFile);
    Catalogue cat;
    const std::vector<std::string> lines = lines_of(dir, kCatalogueFile);
    const CatalogueScan scan = scan_catalogue(dir);
    // Without an H+ line nothing else is checked, and the empty Catalogue leaves GAS.STO's charges
    // unjudged.
    if (scan.h_plus_line == 0) {
        report.error(file + ": no line begins with \"H+\" and six blanks, so no run can read its component species" +
                     near_key(lines));
        return cat;
    }
    cat.first_line = scan.h_plus_line;
    check_components(report, file, scan, lines, cat);
    const int count = static_cast<int>(cat.names.size());
    // With fewer lines than kSlots, the message notes that a run cannot ask for more slots than
    // there are lines.
    report.say(file + ": the component species start at line " + std::to_string(cat.first_line) + "; " +
               std::to_string(count) + " lines follow from there" +
               (count < kSlots ? ", so a run may ask for at most " + std::to_string(count) : std::string()) + ".");
    check_roles(report, file, cat);
    // Only a full catalogue can leave component lines unread; a shorter one was read to its end.
    if (count == kSlots) check_unread(report, file, lines, scan.lines_read);
    return cat;
}

// ---------------------------------------------------------------------------
// GAS.STO

// The fields a run reads from a gas line with n terms.
std::vector<Field> gas_fields(int n) {
    static constexpr std::array<const char*, kTerms> kTermNames{"term 1", "term 2", "term 3", "term 4",
                                                                "term 5", "term 6", "term 7"};
    std::vector<Field> fields{{"the name", kGasNameColumns},
                              {"the molecular weight", kGasWeightColumns},
                              {"the term count", kGasCountColumns}};
    // min keeps kTermNames in range: a count above kTerms adds kTerms term fields, and a zero or
    // negative count adds none.
    for (int m = 1; m <= std::min(n, kTerms); ++m)
        fields.push_back(
            {kTermNames[static_cast<std::size_t>(m - 1)], {gas_term_columns(m).first, gas_slot_columns(m).last}});
    return fields;
}

// The columns a run skips between the fields (21 and 32) hold something:
// the line may be shifted. Empty when they are blank.
std::string skipped_columns(std::string_view line) {
    std::string held;
    // The column after the name field and the column after the count field; both are named when
    // both hold something, joined by " and ".
    for (const int k : {kGasNameColumns.last + 1, kGasCountColumns.last + 1}) {
        const char c = column(line, k);
        if (c == ' ') continue;
        if (!held.empty()) held += " and ";
        held += "column " + std::to_string(k) + " holds " + io::quoted_text(std::string_view(&c, 1));
    }
    return held.empty() ? held : held + ", though a run reads nothing there: is the line shifted?";
}

// The terms of the gas on line n: each names a component slot, and together
// they balance in charge (when the catalogue holds every slot they name).
// A term whose columns are all blank is missing.
void check_terms(Report& report, const std::string& file, int n, std::string_view line, const Name& name,
                 const std::vector<double>& coef, const std::vector<int>& slot, const Catalogue& cat) {
    const int count = static_cast<int>(slot.size());
    int found = 0;
    // A term is found when any column of its span is not blank; terms are counted by position, not
    // only from the left.
    for (int m = 1; m <= count; ++m)
        if (!io::trimmed(field_text(line, {gas_term_columns(m).first, gas_slot_columns(m).last})).empty()) ++found;
    if (found < count)
        report.error(file, n,
                     (count - found == 1 ? std::string("a term is missing: ")
                                         : std::to_string(count - found) + " terms are missing: ") +
                         std::to_string(count) + " terms are declared (" + columns_text(kGasCountColumns) + ") and " +
                         std::to_string(found) + " found");
    double charge = 0.0;
    // The charge sum is judged only when every declared term is present and every slot it names is
    // in the catalogue.
    bool known = found == count;
    for (int m = 1; m <= count; ++m) {
        const int k = slot[static_cast<std::size_t>(m - 1)];
        if (io::trimmed(field_text(line, {gas_term_columns(m).first, gas_slot_columns(m).last})).empty()) continue;
        if (k < 1 || k > kSlots) {
            report.error(file, n,
                         "term " + std::to_string(m) + " names slot " + std::to_string(k) + " (" +
                             columns_text(gas_slot_columns(m)) + "), outside 1 to 70");
            known = false;
        } else if (cat.names.empty()) {
            known = false;  // no catalogue to judge by
        } else if (k > static_cast<int>(cat.names.size())) {
            report.warning(file, n,
                           "term " + std::to_string(m) + " names slot " + std::to_string(k) +
                               ", beyond the component species of KESTOBAN.QVN");
            known = false;
        } else {
            // With the fuzz data, CO2 "1.000 5 1.000 1-1.000 2" sums 1×(-1) + 1×(+1) - 1×0 = 0 for
            // HCO3-, H+ and H2O, so no warning.
            charge += coef[static_cast<std::size_t>(m - 1)] * cat.charges[static_cast<std::size_t>(k - 1)];
        }
    }
    // Sums within 1e-6 of zero pass; the rest are shown with three decimals and a sign, so 0.5
    // gives "+0.500".
    if (known && std::fabs(charge) > 1e-6) {
        std::array<char, 32> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), charge, std::chars_format::fixed, 3);
        const std::string sum = (charge > 0.0 ? "+" : "") + std::string(buf.data(), r.ptr);
        report.warning(file, n,
                       "the terms of " + std::string(name.trimmed()) + " do not balance in charge: they sum to " + sum);
    }
}

// One gas line after its head is read: its count, shift and terms.
void check_gas(Report& report, const std::string& file, int n, std::string_view line, const Catalogue& cat, bool tab) {
    Name name;
    double weight = 0.0;
    int count = 0;
    std::string trouble;
    // The caller has already seen this head read without Bad, so only the count is wanted here, to
    // size the term targets.
    static_cast<void>(read_line(line, trouble, kGasHead, name, weight, count));
    // After a tab error the columns are already known to be off, so the shift guess is not
    // repeated.
    const std::string shift = tab ? std::string() : skipped_columns(line);
    // The terms are not read, since their columns follow from a count that is likely shifted.
    if (count > kTerms) {
        report.error(file, n,
                     "the term count (" + columns_text(kGasCountColumns) + ") holds \"" +
                         field_text(line, kGasCountColumns) +
                         "\", but a gas has at most 7 terms: are the fields shifted? The molecular weight (" +
                         columns_text(kGasWeightColumns) + ") holds \"" + field_text(line, kGasWeightColumns) + "\"" +
                         (shift.empty() ? "" : "; " + shift));
        return;
    }
    if (!shift.empty())
        report.warning(file, n,
                       shift + " The molecular weight (" + columns_text(kGasWeightColumns) + ") reads as " +
                           io::shortest(weight) + " and the term count (" + columns_text(kGasCountColumns) + ") as " +
                           std::to_string(count));
    if (count < 0) report.warning(file, n, "a negative term count, taken as 0: the gas has no stoichiometry");
    // A zero or negative count leaves no terms to check.
    if (count <= 0) return;
    std::vector<double> coef(static_cast<std::size_t>(count));
    std::vector<int> slot(static_cast<std::size_t>(count));
    io::Targets terms;
    // Each term gets its coefficient and then its slot, in order; read_line fills coef and slot
    // through terms for check_terms.
    for (int m = 0; m < count; ++m) terms.add(coef[static_cast<std::size_t>(m)]).add(slot[static_cast<std::size_t>(m)]);
    if (read_line(line, trouble, kGasLine, name, weight, count, terms) == io::ReadStatus::Bad) {
        report.error(file, n, trouble + (shift.empty() ? "" : "; " + shift));
        return;
    }
    check_terms(report, file, n, line, name, coef, slot, cat);
}

// The gases after the 30th, from line n on: a run refuses the file.
void check_beyond_table(Report& report, const std::string& file, io::DataFile& data, int n, const Name& first) {
    // more starts at 1 for the gas that overflowed the table; lines that read badly count as gases
    // too, up to the blank-named line that ends the list.
    int more = 1;
    std::string_view line;
    std::string trouble;
    while (data.next(line)) {
        Name name;
        double weight = 0.0;
        int count = 0;
        if (read_line(line, trouble, kGasHead, name, weight, count) != io::ReadStatus::Bad && name.is_blank()) break;
        ++more;
    }
    report.error(file, n,
                 std::to_string(more) + (more == 1 ? " gas follows" : " gases follow") + " the 30th, from " +
                     std::string(first.trimmed()) +
                     " on: the gas table holds 30, so a run refuses the file; end the list before it with a blank "
                     "line, or remove gases");
}

void check_gas_sto(int dir, const Catalogue& cat, Report& report) {
    const std::string file(kStoichiometryFile);
    io::DataFile data(dir, kStoichiometryFile);
    std::string_view line;
    std::string trouble;
    int gases = 0;
    while (data.next(line)) {
        const int n = data.line_number();
        Name name;
        double weight = 0.0;
        int count = 0;
        const io::ReadStatus head = read_line(line, trouble, kGasHead, name, weight, count);
        // A blank name on a head that reads ends the list as it does for a run, so no later line
        // is checked.
        if (head != io::ReadStatus::Bad && name.is_blank()) break;  // the list ends here; what follows is never read
        // Gases are counted before any other check, so the one past kGasSlots is handed to
        // check_beyond_table and the loop stops.
        if (++gases > kGasSlots) {
            check_beyond_table(report, file, data, n, name);
            break;
        }
        // A Bad head gives no reliable count, so only the name, weight and count fields are
        // checked for tabs.
        const bool tab = check_tab(report, file, n, line, gas_fields(head == io::ReadStatus::Bad ? 0 : count));
        if (head == io::ReadStatus::Bad) {
            report.error(file, n, trouble);
            continue;
        }
        if (gases == 1 && name.trimmed() != "H2O")
            report.warning(file, n,
                           "the first gas is \"" + std::string(name.trimmed()) +
                               "\", but gas slot 1 is taken as H2O gas whatever its name");
        check_gas(report, file, n, line, cat, tab);
    }
    // min leaves out the overflowing gas, which the table cannot hold.
    report.say(file + ": " + std::to_string(std::min(gases, kGasSlots)) + " gases.");
}

}  // namespace

int check_data_files(int dir, io::Console& console) {
    Report report(console);
    Catalogue cat;
    // Each file is checked in its own try, so a Failure on KESTOBAN.QVN is one error and GAS.STO
    // is still checked, with an empty Catalogue.
    try {
        cat = check_kestoban(dir, report);
    } catch (const io::Failure& f) {
        report.error(f.message());
    }
    try {
        check_gas_sto(dir, cat, report);
    } catch (const io::Failure& f) {
        report.error(f.message());
    }
    // Warnings do not affect the verdict; only errors make the files unusable and the result 2.
    const bool usable = report.errors() == 0;
    report.say(std::string(kCatalogueFile) + " and " + std::string(kStoichiometryFile) + ": " +
               std::to_string(report.errors()) + " error" + (report.errors() == 1 ? "" : "s") + ", " +
               std::to_string(report.warnings()) + " warning" + (report.warnings() == 1 ? "" : "s") +
               (usable ? ": usable" : ": not usable") + ".");
    console.flush();
    return usable ? 0 : 2;
}

}  // namespace halmor
