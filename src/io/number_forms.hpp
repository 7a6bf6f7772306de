// Number forms: a value and an edit (I, F, E, G with width and digits) to the
// characters of one field. Pure functions; the digits come from std::to_chars,
// the exact binary value rounded to the stated digits (exact ties to even).
#pragma once

#include <string>

namespace halmor::io {

// Each appends exactly w characters to out: the field, or w asterisks when
// the value does not fit.
void put_int(std::string& out, long long v, int w);           // Iw
void put_fixed(std::string& out, double v, int w, int d);     // Fw.d
void put_exponent(std::string& out, double v, int w, int d);  // Ew.d
void put_general(std::string& out, double v, int w, int d);   // Gw.d

}  // namespace halmor::io
