// Numbers as they are typed or stored in fixed columns: the shared parsers of
// the layout reader and the free-form reader.
#pragma once

#include <string_view>

namespace halmor::io {

// [sign] digits as an int; false when it is not one or does not fit.
bool parse_int(std::string_view s, int& out);

enum class RealParse { Ok, Malformed, OutOfRange };

// [sign] mantissa [exponent]: the mantissa has digits with or without a
// point; the exponent is a letter E or D (either case) with an optional sign,
// or a sign alone, followed by digits. Without a point the mantissa takes
// `implied` decimals. The digits are converted by std::from_chars.
RealParse parse_real(std::string_view s, int implied, double& out);

}  // namespace halmor::io
