#include "core/variant.h"

#include <charconv>
#include <cmath>

namespace vortex {

double Variant::Number() const {
  if (const double* number = std::get_if<double>(&value_)) return *number;
  if (IsEmpty()) return 0.0;
  throw VortexError("type mismatch: text \"" + std::get<std::string>(value_) +
                    "\" used as a number");
}

std::string Variant::Text() const {
  if (const double* number = std::get_if<double>(&value_)) return FormatNumber(*number);
  if (IsEmpty()) return {};
  return std::get<std::string>(value_);
}

std::string FormatNumber(double number) {
  if (number == 0.0) return "0";  // also turns -0 into "0"
  char buffer[64];
  // std::to_chars without a format gives the shortest text that reads back exactly;
  // the fixed format keeps it free of exponents for the values settings hold.
  const bool huge = std::fabs(number) >= 1e15 || std::fabs(number) < 1e-6;
  auto result = huge ? std::to_chars(buffer, buffer + sizeof buffer, number)
                     : std::to_chars(buffer, buffer + sizeof buffer, number,
                                     std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace vortex
