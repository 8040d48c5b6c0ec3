/*
 * Converts a Variant's stored alternative on demand: a double is returned as it is, empty becomes
 * 0 or "", and text read as a number throws with the text quoted.
 */
#include "core/variant.h"

#include "core/decimal.h"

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

std::string FormatNumber(double number) { return FormatDecimal(number); }

}  // namespace vortex
