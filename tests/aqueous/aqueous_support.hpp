// Small helpers shared by the aqueous tests: database lines in the fixed
// columns of the component-species file, answer scripts, the expected report
// rows, and number fields formatted here (independently of the program's own
// formatter) from std::to_chars digits.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/slots.hpp"

namespace halmor {
// Text fields print as quoted text in test messages.
template <std::size_t N>
void PrintTo(const Text<N>& t, std::ostream* os) {
    *os << '"' << t.view() << '"';
}
}  // namespace halmor

namespace halmor::test::aq {

// One database line: name in columns 1-20, charge in 21-22, other data in
// 23-39, weight in 40-47, more data after.
inline std::string db_line(std::string_view name, std::string_view charge, std::string_view weight) {
    std::string l(name);
    l.resize(20, ' ');
    l.append(2 - charge.size(), ' ');
    l.append(charge);
    l.append("  4.50   -1   99 ");  // columns 23-39: not read
    l.append(8 - weight.size(), ' ');
    l.append(weight);
    l.append("   1.462   14.260");  // columns 48 on: not read
    return l;
}

struct Species {
    const char* name;
    const char* charge;
    const char* weight;  // as written in columns 40-47
    double gfw;          // the value those columns stand for
    double zchg;
};

// The component list of the test database, slot by slot. Slots 19, 20, 24
// and 25 hold other names and weights than the forced species, so that the
// forcing shows.
inline const std::array<Species, 70>& species_table() {
    static const std::array<Species, 70> t = [] {
        std::array<Species, 70> s{};
        s[0] = {"H+", " 1", "1.00794", 1.00794, 1};
        s[1] = {"H2O", " 0", "18.01528", 18.01528, 0};
        s[2] = {"Cl-", "-1", "35.45270", 35.4527, -1};
        s[3] = {"SO4--", "-2", "96.06360", 96.0636, -2};
        s[4] = {"HCO3-", "-1", "61.01714", 61.01714, -1};
        s[5] = {"HS-", "-1", "33.07394", 33.07394, -1};
        s[6] = {"SiO2(aq)", " 0", "60.08430", 60.0843, 0};
        s[7] = {"Na+", " 1", "22.98977", 22.98977, 1};
        s[8] = {"K+", " 1", "39.09830", 39.0983, 1};
        s[9] = {"Ca++", " 2", "40.07800", 40.078, 2};
        static constexpr const char* names[] = {
            "Ion11",    "Ion12", "Ion13",  "Ion14", "Ion15",    "Ion16",    "Ion17", "Ion18", "Db19name",
            "Db20name", "Ion21", "Ion22",  "Ion23", "Db24name", "Db25name", "Ion26", "Ion27", "Ion28",
            "Ion29",    "Ion30", "O2(aq)", "NH4+",  "Ion33",    "Ion34",    "Ion35", "Ion36", "Ion37",
            "Ion38",    "Ion39", "Ion40",  "Ion41", "Ion42",    "Ion43",    "Ion44", "Ion45", "Ion46",
            "Ion47",    "Ion48", "Ion49",  "Ion50", "Ion51",    "Ion52",    "Ion53", "Ion54", "Ion55",
            "Ion56",    "Ion57", "Ion58",  "Ion59", "Ion60",    "Ion61",    "Ion62", "Ion63", "Ion64",
            "Ion65",    "Ion66", "Ion67",  "Ion68", "Ion69",    "Ion70"};
        for (int i = 11; i <= 70; ++i)
            s[static_cast<std::size_t>(i - 1)] = {names[i - 11], " 1", "50.00000", 50.0, 1};
        s[30] = {"O2(aq)", " 0", "31.99880", 31.9988, 0};
        s[31] = {"NH4+", " 1", "18.03846", 18.03846, 1};
        return s;
    }();
    return t;
}

inline const Species& sp(int slot) {
    return species_table()[static_cast<std::size_t>(slot - 1)];
}

// A database with two header lines, a line that only looks like the key,
// then the first n lines of the component list.
inline std::string kestoban(int n) {
    std::string d = "KESTOBAN test data\n name               chg   a0   kd  no     gfw\n H+ not the key\n";
    for (int i = 1; i <= n; ++i) d += db_line(sp(i).name, sp(i).charge, sp(i).weight) + "\n";
    return d;
}

inline constexpr std::string_view kGasSto = "H2O                   18.0153 1  1.000 2\n";

// Answer lines joined into standard input.
inline std::string script(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (std::string_view l : lines) {
        s.append(l);
        s.push_back('\n');
    }
    return s;
}

// Inf and NaN: the text, "-" first when the sign bit is set, left-aligned.
inline std::string special(double v, int w) {
    std::string t = std::string(std::signbit(v) ? "-" : "") + (std::isnan(v) ? "NaN" : "Inf");
    return t + std::string(static_cast<std::size_t>(w) - t.size(), ' ');
}

// Ew.d: 0.d1...dd, the letter E and a signed two-digit exponent (a
// three-digit exponent takes the place of the letter); the 0 only where the
// field has room.
inline std::string e_field(double v, int w, int d) {
    if (!std::isfinite(v)) return special(v, w);
    std::string body;
    if (v == 0.0) {
        body = "0." + std::string(static_cast<std::size_t>(d), '0') + "E+00";
    } else {
        std::array<char, 64> buf{};
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                               std::chars_format::scientific, d - 1);
        std::string s(buf.data(), r.ptr);  // d.ddddde+XX
        std::string digits = s.substr(0, 1) + s.substr(2, static_cast<std::size_t>(d - 1));
        int e = std::atoi(s.c_str() + s.find('e') + 1) + 1;
        std::string ex = std::to_string(std::abs(e));
        if (ex.size() < 2) ex = "0" + ex;
        body = "0." + digits + (ex.size() > 2 ? "" : "E") + (e < 0 ? "-" : "+") + ex;
        if (v < 0) body = "-" + body;
    }
    if (static_cast<int>(body.size()) > w) {
        std::size_t z = body.find("0.");
        body.erase(z, 1);
    }
    if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// Fw.d for values whose integer part fits (no asterisks needed here).
inline std::string f_field(double v, int w, int d) {
    if (!std::isfinite(v)) return special(v, w);
    std::array<char, 64> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, d);
    std::string body(buf.data(), r.ptr);
    if (v < 0) body = "-" + body;
    if (static_cast<int>(body.size()) > w && body.find("0.") != std::string::npos)
        body.erase(body.find("0."), 1);
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// A name in an A8 field: the first 8 characters of the 20-character name.
inline std::string a8(std::string_view name) {
    std::string t(name.substr(0, std::min<std::size_t>(8, name.size())));
    t.resize(8, ' ');
    return t;
}

// A species row of the report: (6X,A8,3X,3(E11.5,4X)).
inline std::string row(std::string_view name, double amt, double xmol, double xmlt) {
    return "      " + a8(name) + "   " + e_field(amt, 11, 5) + "    " + e_field(xmol, 11, 5) + "    " +
           e_field(xmlt, 11, 5);
}

// An additional-species row: only the name and the amount.
inline std::string extra_row(std::string_view name, double amt) {
    return "      " + a8(name) + "   " + e_field(amt, 11, 5);
}

// The report head from the title to the note, with the ppm header (density 1)
// or the mg/l header (any other density).
inline std::vector<std::string> report_head(std::string_view t1, std::string_view t2, double ph, double tempc,
                                            double dens) {
    auto title = [](std::string_view t) {
        std::string s(t);
        s.resize(80, ' ');
        return "   " + s;
    };
    const std::string rule = "  " + std::string(65, '+');
    std::vector<std::string> v{title(t1),
                               title(t2),
                               "",
                               rule,
                               std::string(30, ' ') + "Aqueous species",
                               std::string(30, ' ') + std::string(15, '-')};
    std::string ph_line = "     pH = " + f_field(ph, 6, 3) + " at " + f_field(tempc, 6, 2) + " deg. C.";
    if (dens == 1.0) {
        v.push_back(ph_line);
        v.push_back("");
        v.push_back("     Species" + std::string(5, ' ') + "    ppm     " + "  " + "    Moles      " + "   " +
                    "Molality");
    } else {
        v.push_back(ph_line + "      Solution density = " + f_field(dens, 6, 3));
        v.push_back("");
        v.push_back("     Species" + std::string(9, ' ') + "   mg/l     " + "  " + "    Moles      " + "   " +
                    "Molality");
    }
    v.push_back(rule);
    v.push_back("");
    v.push_back("     Water expressed in kilograms except in first column");
    v.push_back("");
    return v;
}

// The lines of a text split at line ends (CR LF or LF); a final line end
// closes the last line.
inline std::vector<std::string> lines_of(std::string_view s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) nl = s.size();
        std::string_view l = s.substr(start, nl - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        v.emplace_back(l);
        start = nl + 1;
    }
    return v;
}

}  // namespace halmor::test::aq
