// Variant: the value kind every setting, rain-state field and painter argument holds.
// A variant is empty, a number (double) or a text. Empty acts as 0 in arithmetic and
// numeric comparison and as "" where text is needed; text used as a number is a
// VortexError, the system's own failure type, which the settings recovery catches.
#pragma once

#include <stdexcept>
#include <string>
#include <variant>

namespace vortex {

// The system's own failure (a type mismatch, an unreadable settings file). Ending the
// process is deliberately not one of these, so no recovery trap can swallow it.
class VortexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Variant {
 public:
  Variant() = default;
  Variant(double number) : value_(number) {}
  Variant(int number) : value_(static_cast<double>(number)) {}
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsNumber() const { return std::holds_alternative<double>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }

  // The value in arithmetic: empty gives 0, text throws VortexError.
  double Number() const;
  // The value where text is needed: empty gives "", a number its shortest decimal form.
  std::string Text() const;

  friend bool operator==(const Variant& a, const Variant& b) = default;

 private:
  std::variant<std::monostate, double, std::string> value_;
};

// Shortest decimal form with a point: 6 -> "6", 1.24 -> "1.24", 0.5 -> "0.5".
std::string FormatNumber(double number);

}  // namespace vortex
