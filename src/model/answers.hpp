// Yes/no answers: the dialogue reads one character with (A1) and looks at it
// alone.
#pragma once

#include "model/slots.hpp"

namespace halmor {

// True for a yes answer: a first character Y or y.
inline bool is_yes(const Text<1>& a) { return a.view()[0] == 'Y' || a.view()[0] == 'y'; }
// True for a no answer: a first character N or n.
inline bool is_no(const Text<1>& a) { return a.view()[0] == 'N' || a.view()[0] == 'n'; }

}  // namespace halmor
