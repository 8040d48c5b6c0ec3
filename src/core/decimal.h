// Reading decimal numbers as the settings file and the dialog write them:
// optional sign, digits, at most one point, optional exponent ("6", "-3", ".5",
// "2.5e1"). No hex, no inf or nan, no thousands separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortex {

// The number when the whole text is one decimal number, else nothing.
std::optional<double> ParseDecimal(std::string_view text);

// The number at the start of the text after blanks, tabs and line ends, as far as the
// characters form one; 0 when the text does not begin with a number ("3x" gives 3).
double LeadingNumber(std::string_view text);

// The number in plain decimal notation, never with an exponent, in the fewest digits
// that read back to the same value: 6 -> "6", 1.24 -> "1.24", 1e20 ->
// "100000000000000000000", 1e-7 -> "0.0000001", -0 -> "0". Infinity and NaN, which no
// decimal holds, come out as "inf" and "nan".
std::string FormatDecimal(double number);

}  // namespace vortex
