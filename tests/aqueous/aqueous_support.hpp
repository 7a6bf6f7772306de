// Small helpers shared by the aqueous tests: the test database with its
// component list, the names the catalogue leaves in the slots, and the
// expected report rows.
#pragma once

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/slots.hpp"
#include "support/databases.hpp"
#include "support/file_text.hpp"
#include "support/text.hpp"

namespace halmor {
// Text fields print as quoted text in test messages.
template <std::size_t N>
void PrintTo(const Text<N>& t, std::ostream* os) {
    *os << '"' << t.view() << '"';
}
}  // namespace halmor

namespace halmor::test::aq {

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
    for (int i = 1; i <= n; ++i) d += species_line(sp(i).name, sp(i).charge, sp(i).weight) + "\n";
    return d;
}

// The name a slot holds after the catalogue of the test database read up to
// nspec: the forced element ions at slots 19, 20, 24 and 25, "NONE" above nspec.
inline std::string name_at(int slot, int nspec) {
    switch (slot) {
        case 19:
            return "Au+";
        case 20:
            return "Hg++";
        case 24:
            return "Sb+++";
        case 25:
            return "As+++";
        default:
            return slot <= nspec ? sp(slot).name : "NONE";
    }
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
    auto title = [](std::string_view t) { return "   " + pad(t, 80); };
    std::vector<std::string> v{title(t1),
                               title(t2),
                               "",
                               kRule,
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
    v.push_back(kRule);
    v.push_back("");
    v.push_back("     Water expressed in kilograms except in first column");
    v.push_back("");
    return v;
}

}  // namespace halmor::test::aq
