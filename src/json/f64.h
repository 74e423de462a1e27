// The text of an f64 value as every writer emits it.
//
// Shortest round-trip digits. Positional when 1e-5 <= |v| < 1e16 (and for zero), with ".0" when
// the value is whole: "3.0", "0.00001", "1000000000000000.0", "-0.0". Otherwise exponent form
// with a lower-case "e", no "+" and no leading zeros in the exponent: "1e16", "1.5e-7".
// A reader's message quoting a float uses describe_float instead (always positional).
#pragma once

#include <string>

namespace velmora::json {

// Appends the text of the finite value v.
void append_f64(std::string& out, double v);

}  // namespace velmora::json
