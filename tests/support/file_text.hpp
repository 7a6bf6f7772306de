// What the written files hold, for the tests of several folders: the rule
// of the report, and the sets of the two run files put together line by line
// from their layouts. Lines end in CR LF, as the files hold them.
#pragma once

#include <string>
#include <string_view>

#include "support/harness.hpp"
#include "support/text.hpp"

namespace halmor::test {

// The rule of plus signs that frames the report's table heads.
inline const std::string kRule = "  " + std::string(65, '+');

// Fields of a species row in the run files: gamma 1 in G19.12, the mixer
// moles 0 of the mixing file, and the default trial molalities in E19.12:
// 10**(-7) for H+ at pH 7, water, and the widened single-precision defaults
// of slot 3 (1.0E-4) and of slots 4..70 (1.0E-7).
inline const std::string kGamma = "  1.00000000000    ";
inline const std::string kMixer = "  0.00000000000    ";
inline const std::string kTrialHAtPh7 = " 0.100000000000E-06";
inline const std::string kTrialWater = " 0.100000000000E+01";
inline const std::string kTrialCl = " 0.999999974738E-04";
inline const std::string kTrialOther = " 0.100000001169E-06";

// One species row of a run file: slot and name (I5,1X,A12), total moles and
// trial molality as given, gamma, and in the mixing file the mixer moles.
inline std::string run_file_row(int slot, std::string_view name, std::string_view total, std::string_view trial,
                                bool mixing) {
    return right(std::to_string(slot), 5) + " " + pad(name, 12) + std::string(total) + std::string(trial) + kGamma +
           (mixing ? kMixer : "") + "\r\n";
}

// One set of the equilibrium file: the title lines, the header with line 5
// as given, the species rows, and the closing lines.
inline std::string derrun_set(std::string_view title1, std::string_view title2, std::string_view line5,
                              std::string_view rows) {
    return crlf({pad(title1, 80), pad(title2, 80), "",
                 "<  eprc  ><   pH   ><  unact >< alkaln >< tempc  ><   rm   >< pr_min >< pfluid >", line5, "",
                 "     l/v:0         i  chg    n ichg    i igeo   it         a",
                 "     hiP:1 nmtt step  bal loop  bal sunk thrm  ref neut watr",
                 "         0    1    0    0   70    3    0    1    0    0    0", "",
                 " saq> <   name   ><   total moles   ><  trial molality ><       gamma     >"}) +
           std::string(rows) + crlf({"", "< force equil. with>  ieq>  log act>"});
}

// One set of the mixing file: the title lines, the header with lines 5 and 8
// as given, the species rows, and the closing lines.
inline std::string pluvrun_set(std::string_view title1, std::string_view title2, std::string_view line5,
                               std::string_view line8, std::string_view rows) {
    return crlf({pad(title1, 80), pad(title2, 80), "",
                 "<  erpc  ><   pH   >< pfluid ><  temp  ><  tempc ><  volbox-1  ><rhofresh>< rhoroc >", line5, "",
                 "< step increm >< step limit  >< total mixer >", line8, "",
                 "<  enth  >< senth  >< denth  >< totwat >< solmin ><   rm   ><  aqgrm >< suprnt >",
                 "  0.00      0.00      0.00      90.0      0.00      0.00      0.00     0.100E-19", "",
                 "l/v:0  chg    i    i    n    i  lim         i   it    i    i   in incr  min         a  min",
                 "hiP:1  bal frac punc loop step  sol looc enth  ref deal psat crem    P solv neut watr  chg",
                 "    0    3    0    1   70    0    1    0    0    0    0    1    0    0    0    0    0    0", "",
                 " saq> <   name   ><   total moles   >< species molality><       gamma     ><   mixer moles   >"}) +
           std::string(rows) +
           crlf({"", "<     minerals     >  < min trial moles>", "",
                 "<    reactants     >  <     wt. pct.   ><  ppm? >", "", "< mins to suppress >", "",
                 "< don't fractionate>", "", "<  T-P curve data  >"});
}

}  // namespace halmor::test
