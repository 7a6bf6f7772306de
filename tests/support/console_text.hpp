// Console texts as the console shows them (every written line without its
// control column, each ending in LF), for the tests of several folders.
#pragma once

#include <string>
#include <vector>

#include "support/harness.hpp"

namespace halmor::test {

// The banner (/,30X,A,/,/): its one line, and the whole of what it shows.
inline const std::string kBannerLine = std::string(29, ' ') + "Program HALMOR ";
inline const std::string kBanner = lf({"", kBannerLine, "", ""});

// The highest-index prompt of the catalogue, line by line and as one text.
inline const std::vector<std::string> kHighestIndexLines{
    "",
    "",
    "    Enter highest index number of component species from KESTOBAN file;",
    "     e.g. if your system does not inculde any species with an index number",
    "     greater than 32 (NH4+), enter 32 to spare yourself from having to",
    "     enter all of the others after NH4+. Max index value is currently 70.",
    "",
};
inline const std::string kHighestIndexPrompt = lf(kHighestIndexLines);

// The database holds no H+ key line: the message before the plain stop.
inline const std::string kNoHPlusRecord = lf({"", "", "    Cannot find \"H+     \" record in kestoban file", ""});

// The run-file dialogue: the menu, its questions and the notes after a file.
inline const std::string kMenu = lf({"", "", "    Enter the appropriate number to create an input file for:",
                                     "    DERANT-QVN (1) or PLUV-QVN (2), or to Quit (0)", ""});
inline const std::string kGasQuestion = lf({"", "", "    Do you also want a file including the data with GAS ?", ""});
inline const std::string kMtrysQuestion = lf({"", "", "    Do you want default values for MTRYS ?", ""});
inline const std::string kMtrysEntry = lf({"", "", "    Okay, then input MTRYS now ", ""});
inline const std::string kMixingQuestion =
    lf({"", "", "    Enter fluid pressure (PFLUID), increment size (SINC), and run limit (SLIM)", ""});
inline const std::string kRememberDerrun =
    lf({"", "  REMEMBER: To force equilibration with any minerals,", "    you must add that info to DERRUN file.", ""});
inline const std::string kRememberPluvrun =
    lf({"", "  REMEMBER: Info for mixing options must be added to PLUVRUN file by editing",
        "    (reactant composition, mixer fraction, mixer fluid temp, etc.)", ""});
inline const std::string kRememberEdit = lf({"  REMEMBER: If you'd like conditions other than liquid-vapor",
                                             "    saturation, parameter hiP:1 must be reset to unity, and",
                                             "    PFLUID >= 1.0, < 6000.0 must be specified.", "",
                                             "    Other parameters may also be edited by hand."});
inline const std::string kAnother = lf({"", "  Do you want to create another file ?", ""});

}  // namespace halmor::test
