#include "app/check.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "aqueous/catalogue.hpp"
#include "io/failure.hpp"
#include "io/files.hpp"
#include "io/line_io.hpp"
#include "model/records.hpp"

namespace halmor {

namespace {

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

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

// What the slots the dialogue treats specially should hold: a part of the
// name every usual form of it has.
struct SpecialSlot {
    int slot;
    const char* role;
    std::vector<const char*> names;
};
const SpecialSlot kSpecial[] = {
    {2, "water", {"H2O"}},
    {3, "chloride (the density from Cl-)", {"Cl-"}},
    {5, "the carbonate component", {"CO3", "CO2"}},
    {6, "the sulfide component", {"HS", "H2S", "S--"}},
    {7, "the silica component", {"SiO2", "H4SiO4"}},
    {31, "aqueous oxygen", {"O2"}},
};

struct Catalogue {
    int first_line = 0;            // the H+ line
    std::vector<std::string> names;  // [slot - 1]
    std::vector<double> charges;
};

Catalogue check_kestoban(int dir, Report& report) {
    constexpr const char* kFile = "KESTOBAN.QVN";
    Catalogue cat;
    // The search for the H+ line is the catalogue's own.
    io::ScriptConsole quiet("");
    {
        Records r;
        io::Io io(quiet, io::Folders{dir, dir});
        io.open_old(r.input.iudbf, kFile, io::Place::here());
        if (find_h_plus(io, r) == Outcome::Stop) {
            report.error(std::string(kFile) + ": no line begins with \"H+\" and six blanks, so no run can read its "
                                              "component species");
            return cat;
        }
        cat.first_line = io.lines_read(r.input.iudbf) + 1;  // the search stepped back over it
    }
    static constexpr io::Layout kComponent{"(A20,F2.0,T40,F8.5)"};
    io::DataFile file(dir, kFile);
    std::string_view line;
    for (int k = 1; k < cat.first_line; ++k) file.next(line);
    while (static_cast<int>(cat.names.size()) < kSlots && file.next(line)) {
        const int n = file.line_number();
        Name name;
        double charge = 0.0;
        double weight = 0.0;
        io::OneLine one(line);
        io::RecordReader reader(kComponent, one);
        io::get(reader, name);
        reader.get(charge);
        reader.get(weight);
        if (reader.finish() == io::ReadStatus::Bad)
            report.error(kFile, n, reader.trouble());
        else if (line.size() < 47)
            report.error(kFile, n, "the line ends in column " + std::to_string(line.size()) +
                                       ", before the formula weight (columns 40-47), which reads as 0");
        else if (weight <= 0.0)
            report.error(kFile, n, "the formula weight (columns 40-47) is not positive");
        cat.names.push_back(trimmed(name.view()));
        cat.charges.push_back(charge);
    }
    const int count = static_cast<int>(cat.names.size());
    report.say(std::string(kFile) + ": the component species start at line " + std::to_string(cat.first_line) +
               "; " + std::to_string(count) + " lines follow from there" +
               (count < kSlots ? ", so a run may ask for at most " + std::to_string(count) : std::string()) + ".");
    // The forced element ions keep the database's charge.
    for (const ForcedSpecies& f : kForcedSpecies) {
        if (f.slot > count) continue;
        const double z = cat.charges[static_cast<std::size_t>(f.slot - 1)];
        if (z != f.charge) {
            std::array<char, 16> buf{};
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), z);
            report.warning(kFile, cat.first_line + f.slot - 1,
                           "slot " + std::to_string(f.slot) + " is taken as " + f.name +
                               ", but keeps this line's charge, " + std::string(buf.data(), r.ptr) +
                               ", which the charge balance counts");
        }
    }
    for (const SpecialSlot& s : kSpecial) {
        if (s.slot > count) continue;
        const std::string& name = cat.names[static_cast<std::size_t>(s.slot - 1)];
        bool expected = false;
        for (const char* part : s.names) expected = expected || name.find(part) != std::string::npos;
        if (!expected)
            report.warning(kFile, cat.first_line + s.slot - 1,
                           "slot " + std::to_string(s.slot) + " holds \"" + name + "\", but the dialogue treats it as " +
                               s.role);
    }
    return cat;
}

void check_gas_sto(int dir, const Catalogue& cat, Report& report) {
    constexpr const char* kFile = "GAS.STO";
    static constexpr io::Layout kHead{"(A20,1X,F8.4,I2)"};
    static constexpr io::Layout kRecord{"(A20,1X,F8.4,I2,1X,7(F6.3,I2))"};
    io::DataFile file(dir, kFile);
    std::string_view line;
    int gases = 0;
    while (file.next(line)) {
        const int n = file.line_number();
        Name name;
        double weight = 0.0;
        int count = 0;
        {
            io::OneLine one(line);
            io::RecordReader reader(kHead, one);
            io::get(reader, name);
            reader.get(weight);
            reader.get(count);
            if (reader.finish() == io::ReadStatus::Bad) {
                report.error(kFile, n, reader.trouble());
                ++gases;
                continue;
            }
        }
        if (name.is_blank()) break;  // the list ends here; what follows is never read
        if (++gases > kGasSlots) {
            report.error(kFile, n, "a gas beyond the 30 the gas table holds");
            break;
        }
        if (gases == 1 && trimmed(name.view()) != "H2O")
            report.warning(kFile, n, "the first gas is \"" + trimmed(name.view()) +
                                         "\", but gas slot 1 is taken as H2O gas whatever its name");
        if (count > kTerms) {
            report.error(kFile, n, std::to_string(count) + " terms: a gas has at most 7");
            continue;
        }
        if (count < 0) report.warning(kFile, n, "a negative term count, taken as 0: the gas has no stoichiometry");
        if (count <= 0) continue;
        std::vector<double> coef(static_cast<std::size_t>(count));
        std::vector<int> slot(static_cast<std::size_t>(count));
        io::Targets terms;
        for (int m = 0; m < count; ++m) terms.add(coef[static_cast<std::size_t>(m)]).add(slot[static_cast<std::size_t>(m)]);
        io::OneLine one(line);
        io::RecordReader reader(kRecord, one);
        io::get(reader, name);
        reader.get(weight);
        reader.get(count);
        io::get(reader, terms);
        if (reader.finish() == io::ReadStatus::Bad) {
            report.error(kFile, n, reader.trouble());
            continue;
        }
        double charge = 0.0;
        bool known = true;
        for (int m = 0; m < static_cast<int>(slot.size()); ++m) {
            const int k = slot[static_cast<std::size_t>(m)];
            if (k < 1 || k > kSlots) {
                report.error(kFile, n, "term " + std::to_string(m + 1) + " names slot " + std::to_string(k) +
                                           ", outside 1 to 70");
                known = false;
            } else if (cat.names.empty()) {
                known = false;  // no catalogue to judge by
            } else if (k > static_cast<int>(cat.names.size())) {
                report.warning(kFile, n, "term " + std::to_string(m + 1) + " names slot " + std::to_string(k) +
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
            report.warning(kFile, n, "the terms of " + trimmed(name.view()) + " do not balance in charge: they sum to " +
                                         sum);
        }
    }
    report.say(std::string(kFile) + ": " + std::to_string(std::min(gases, kGasSlots)) + " gases.");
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
    report.say("KESTOBAN.QVN and GAS.STO: " + std::to_string(report.errors()) + " error" +
               (report.errors() == 1 ? "" : "s") + ", " + std::to_string(report.warnings()) + " warning" +
               (report.warnings() == 1 ? "" : "s") + (usable ? ": usable" : ": not usable") + ".");
    console.flush();
    return usable ? 0 : 2;
}

}  // namespace halmor
