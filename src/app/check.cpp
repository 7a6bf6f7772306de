#include "app/check.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "aqueous/catalogue.hpp"
#include "gas/gas.hpp"
#include "io/failure.hpp"
#include "io/files.hpp"
#include "io/line_io.hpp"
#include "model/records.hpp"
#include "model/special_slots.hpp"

namespace halmor {

namespace {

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
    void error(const std::string& what) {
        ++errors_;
        say(what);
    }
    void say(const std::string& line) { console_.write(line + "\n"); }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    io::Console& console_;
    int errors_ = 0;
    int warnings_ = 0;
};

struct Catalogue {
    int first_line = 0;              // the H+ line
    std::vector<std::string> names;  // [slot - 1]
    std::vector<double> charges;
};

Catalogue check_kestoban(int dir, Report& report) {
    const std::string file(kCatalogueFile);
    Catalogue cat;
    const CatalogueScan scan = scan_catalogue(dir);
    if (scan.h_plus_line == 0) {
        report.error(file + ": no line begins with \"H+\" and six blanks, so no run can read its component species");
        return cat;
    }
    cat.first_line = scan.h_plus_line;
    for (const CatalogueScan::Component& c : scan.components) {
        if (c.status == io::ReadStatus::Bad)
            report.error(file, c.line, c.trouble);
        else if (c.length < kWeightLastColumn)
            report.error(file, c.line,
                         "the line ends in column " + std::to_string(c.length) +
                             ", before the formula weight (columns 40-47), which reads as 0");
        else if (c.weight <= 0.0)
            report.error(file, c.line, "the formula weight (columns 40-47) is not positive");
        cat.names.emplace_back(c.name.trimmed());
        cat.charges.push_back(c.charge);
    }
    const int count = static_cast<int>(cat.names.size());
    report.say(file + ": the component species start at line " + std::to_string(cat.first_line) + "; " +
               std::to_string(count) + " lines follow from there" +
               (count < kSlots ? ", so a run may ask for at most " + std::to_string(count) : std::string()) + ".");
    // The forced element ions keep the database's charge.
    for (const ForcedSpecies& f : kForcedSpecies) {
        if (f.slot > count) continue;
        const double z = cat.charges[static_cast<std::size_t>(f.slot - 1)];
        if (z != f.charge) {
            std::array<char, 16> buf{};
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), z);
            report.warning(file, cat.first_line + f.slot - 1,
                           "slot " + std::to_string(f.slot) + " is taken as " + f.name +
                               ", but keeps this line's charge, " + std::string(buf.data(), r.ptr) +
                               ", which the charge balance counts");
        }
    }
    for (const slot::Role& s : slot::kRoles) {
        if (s.slot > count) continue;
        const std::string& name = cat.names[static_cast<std::size_t>(s.slot - 1)];
        bool expected = false;
        for (std::string_view part : s.names)
            expected = expected || (!part.empty() && name.find(part) != std::string::npos);
        if (!expected)
            report.warning(file, cat.first_line + s.slot - 1,
                           "slot " + std::to_string(s.slot) + " holds \"" + name +
                               "\", but the dialogue treats it as " + std::string(s.role));
    }
    return cat;
}

// The terms of the gas on line n: each names a component slot, and together
// they balance in charge (when the catalogue holds every slot they name).
void check_terms(Report& report, const std::string& file, int n, const Name& name, const std::vector<double>& coef,
                 const std::vector<int>& slot, const Catalogue& cat) {
    double charge = 0.0;
    bool known = true;
    for (int m = 0; m < static_cast<int>(slot.size()); ++m) {
        const int k = slot[static_cast<std::size_t>(m)];
        if (k < 1 || k > kSlots) {
            report.error(file, n,
                         "term " + std::to_string(m + 1) + " names slot " + std::to_string(k) + ", outside 1 to 70");
            known = false;
        } else if (cat.names.empty()) {
            known = false;  // no catalogue to judge by
        } else if (k > static_cast<int>(cat.names.size())) {
            report.warning(file, n,
                           "term " + std::to_string(m + 1) + " names slot " + std::to_string(k) +
                               ", beyond the component species of KESTOBAN.QVN");
            known = false;
        } else {
            charge += coef[static_cast<std::size_t>(m)] * cat.charges[static_cast<std::size_t>(k - 1)];
        }
    }
    if (known && std::fabs(charge) > 1e-6) {
        std::array<char, 32> buf{};
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), charge, std::chars_format::fixed, 3);
        const std::string sum = (charge > 0.0 ? "+" : "") + std::string(buf.data(), r.ptr);
        report.warning(file, n,
                       "the terms of " + std::string(name.trimmed()) + " do not balance in charge: they sum to " + sum);
    }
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
        if (read_line(line, trouble, kGasHead, name, weight, count) == io::ReadStatus::Bad) {
            report.error(file, n, trouble);
            ++gases;
            continue;
        }
        if (name.is_blank()) break;  // the list ends here; what follows is never read
        if (++gases > kGasSlots) {
            report.error(file, n, "a gas beyond the 30 the gas table holds");
            break;
        }
        if (gases == 1 && name.trimmed() != "H2O")
            report.warning(file, n,
                           "the first gas is \"" + std::string(name.trimmed()) +
                               "\", but gas slot 1 is taken as H2O gas whatever its name");
        if (count > kTerms) {
            report.error(file, n, std::to_string(count) + " terms: a gas has at most 7");
            continue;
        }
        if (count < 0) report.warning(file, n, "a negative term count, taken as 0: the gas has no stoichiometry");
        if (count <= 0) continue;
        std::vector<double> coef(static_cast<std::size_t>(count));
        std::vector<int> slot(static_cast<std::size_t>(count));
        io::Targets terms;
        for (int m = 0; m < count; ++m)
            terms.add(coef[static_cast<std::size_t>(m)]).add(slot[static_cast<std::size_t>(m)]);
        if (read_line(line, trouble, kGasLine, name, weight, count, terms) == io::ReadStatus::Bad) {
            report.error(file, n, trouble);
            continue;
        }
        check_terms(report, file, n, name, coef, slot, cat);
    }
    report.say(file + ": " + std::to_string(std::min(gases, kGasSlots)) + " gases.");
}

}  // namespace

int check_data_files(int dir, io::Console& console) {
    Report report(console);
    Catalogue cat;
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
    const bool usable = report.errors() == 0;
    report.say(std::string(kCatalogueFile) + " and " + std::string(kStoichiometryFile) + ": " +
               std::to_string(report.errors()) + " error" + (report.errors() == 1 ? "" : "s") + ", " +
               std::to_string(report.warnings()) + " warning" + (report.warnings() == 1 ? "" : "s") +
               (usable ? ": usable" : ": not usable") + ".");
    console.flush();
    return usable ? 0 : 2;
}

}  // namespace halmor
