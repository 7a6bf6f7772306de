// Texts shared by the gas tests: what the gas dialogue shows on the console
// (LF line ends, no control column) and the blocks of the gas report as
// HALOUT.DAT holds them (CR LF line ends).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/file_text.hpp"
#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {

// --- The console -------------------------------------------------------------

// The unit question, the entry note, and a prompt for each gas from slot 2
// on, names as their A6 fields show them.
inline std::string gas_data_prompts(std::initializer_list<std::string_view> names) {
    std::string s = lf({"", "", "", "    Is the gas data in mole% (H2O gas excluded) (1) or in moles (2) ?", "", "",
                        "", "", "", "    Enter data as it follows", ""});
    for (std::string_view name : names) s += lf({"", "", "", "    " + std::string(name)});
    return s;
}

// The listing of the 30 gas slots in 15 rows of two. The first slots hold
// the names (A6 fields) and amounts (E12.5 fields) given, the others NONE
// and 0; slots 16 to 30 are NONE and 0 in every test.
inline std::string gas_listing(std::initializer_list<std::pair<std::string_view, std::string_view>> slots) {
    const std::pair<std::string_view, std::string_view> empty{"NONE  ", "0.00000E+00"};
    std::string s = lf({"", ""});
    for (int r = 1; r <= 15; ++r) {
        const auto& [name, amount] = static_cast<std::size_t>(r) <= slots.size() ? slots.begin()[r - 1] : empty;
        s += "    " + std::string(r < 10 ? " " : "") + std::to_string(r) + " " + std::string(name) + ":  " +
             std::string(amount) + rep(' ', 8) + std::to_string(r + 15) + " NONE  :  0.00000E+00\n";
    }
    return s;
}

// The question after each listing.
inline const std::string kGasCorrectQuestion = lf({"", "    Do you want to correct anything ?", ""});

// The coupling figures asked, and the two figures typed read back (F9.6
// fields without their blanks): in the mole-per-cent mode, and in the moles mode.
inline std::string coupling_mole_per_cent(std::string_view first, std::string_view second) {
    return lf({"", "", "    Input weight fraction of total gas in total discharge and",
               "          mole fraction of H2O gas in total gas", "",  //
               "", "    you entered: " + std::string(first) + " and  " + std::string(second),
               "    do you want to change these values ?", ""});
}
inline std::string coupling_moles(std::string_view first, std::string_view second) {
    return lf({"", "", "", "    Enter kilograms of H2O gas in analysis",
               "    and weight fraction of total gas in total discharge", "",  //
               "", "    you entered: " + std::string(first) + " and  " + std::string(second),
               "    do you want to change these values ?", ""});
}

// Add the gas to the water, or subtract it.
inline const std::string kDirectionQuestion =
    lf({"", "", "", "    Do you want: (1) add the gas analysis",
        "                 (2) subtract the gas analysis (from aq.species)", ""});

// --- The report --------------------------------------------------------------

// The head of the GASES table with the weight fraction of gas and the mole
// fraction of H2O gas as written.
inline std::string gases_head(std::string_view wfgas, std::string_view xh2o) {
    return crlf({kRule, rep(' ', 34) + "GASES", rep(' ', 34) + "-----",
                 "          Wt. fraction of gas in discharge:      " + std::string(wfgas),
                 "          Mole fraction of H2O gas in total gas: " + std::string(xh2o), "",
                 "    Gas         Mole  %   wt.fraction       Moles        Molality", kRule, "             (H2O excl.)",
                 ""});
}

inline const std::string kStoichiometriesHead = crlf({"  Gas stochiometries:", "  ------------------", ""});

// The titles over the recombined species.
inline const std::string kAddedTitle =
    crlf({"", "", rep(' ', 18) + "Aqueous species with gases added", rep(' ', 18) + rep('-', 32)});
inline const std::string kSubtractedTitle =
    crlf({"", "", rep(' ', 18) + "Aqueous species with gases subtracted", rep(' ', 18) + rep('-', 38)});

// The note when the water holds no H+.
inline const std::string kHydrogenIonNote =
    crlf({"", "    The total moles of hydrogen ion in the water is unknown.",
          "    The value given below reflects only the effects of the gases.",
          "    To be exact you need to get a value for H+ ion by running derant",
          "    with ph given, and add or subtract the obtained value",
          "    to the one given below in the mole column"});

// The head of the recombined species table.
inline const std::string kRecombinedHead =
    crlf({"", "     Species        ppm           moles         Molality", kRule, "", ""});

}  // namespace halmor::test
