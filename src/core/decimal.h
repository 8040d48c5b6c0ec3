// Reading decimal numbers as the settings file and the dialog write them:
// optional sign, digits, at most one point, optional exponent ("6", "-3", ".5",
// "2.5e1"). No hex, no inf or nan, no thousands separators.
#pragma once

#include <optional>
#include <string_view>

namespace vortex {

// The number when the whole text is one decimal number, else nothing.
std::optional<double> ParseDecimal(std::string_view text);

// The number at the start of the text after blanks, tabs and line ends, as far as the
// characters form one; 0 when the text does not begin with a number ("3x" gives 3).
double LeadingNumber(std::string_view text);

}  // namespace vortex
