#include "core/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vortex {
namespace {

#ifdef __EMSCRIPTEN__
// The browser's own conversions, which round exactly as strtod and to_chars do:
// musl's strtod and printf would bring their long double arithmetic into the module.
EM_JS(double, browser_number, (const char* text, int length),
      { return Number(UTF8ToString(text, length)); });
// The shortest digits that read back, as "1.5e+0"; writes at most `size` bytes with
// the terminating NUL and returns the length.
EM_JS(int, browser_shortest_scientific, (double number, char* buffer, int size), {
  const text = number.toExponential();
  stringToUTF8(text, buffer, size);
  return text.length;
});
#endif

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of `text` that is a decimal number; 0 when none.
size_t NumberLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponentDigits = 0;
    while (j < text.size() && IsDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits > 0) return j;
  }
  return mantissaEnd;
}

double Convert(std::string_view number) {
  // strtod needs a terminated string; the syntax is already checked, so what it
  // accepts here is exactly the scanned number. An overflow is held to the largest
  // finite value, so that a number always writes back as a number.
#ifdef __EMSCRIPTEN__
  const double value = browser_number(number.data(), static_cast<int>(number.size()));
#else
  const double value = std::strtod(std::string(number).c_str(), nullptr);
#endif
  return std::clamp(value, std::numeric_limits<double>::lowest(),
                    std::numeric_limits<double>::max());
}

// The shortest scientific form that reads back exactly, as to_chars writes it
// ("1.5e+00", "inf"); returns its end. In the browser it is the browser's. Libraries
// without the floating-point to_chars (libc++ before 14) get it from printf at rising
// precision: the first that reads back is the shortest, and printf rounds it to the
// nearest.
char* ShortestScientific(double number, char* buffer, size_t size) {
#if defined(__EMSCRIPTEN__)
  if (!std::isfinite(number)) {
    const std::string_view text = std::isnan(number) ? (std::signbit(number) ? "-nan" : "nan")
                                                     : (number < 0 ? "-inf" : "inf");
    return std::copy(text.begin(), text.end(), buffer);
  }
  return buffer + browser_shortest_scientific(number, buffer, static_cast<int>(size));
#elif defined(__cpp_lib_to_chars)
  if (!std::isfinite(number)) return std::to_chars(buffer, buffer + size, number).ptr;
  return std::to_chars(buffer, buffer + size, number, std::chars_format::scientific).ptr;
#else
  int length = 0;
  for (int precision = 0; precision <= std::numeric_limits<double>::max_digits10; ++precision) {
    length = std::snprintf(buffer, size, "%.*e", precision, number);
    if (!std::isfinite(number) || std::strtod(buffer, nullptr) == number) break;
  }
  return buffer + length;
#endif
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  size_t length = NumberLength(text);
  if (length == 0 || length != text.size()) return std::nullopt;
  return Convert(text);
}

double LeadingNumber(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return 0.0;
  text.remove_prefix(start);
  size_t length = NumberLength(text);
  return length == 0 ? 0.0 : Convert(text.substr(0, length));
}

std::string FormatDecimal(double number) {
  if (number == 0.0) return "0";  // also turns -0 into "0"
  char buffer[64];
  const char* const end = ShortestScientific(number, buffer, sizeof buffer);
  if (!std::isfinite(number)) return std::string(buffer, static_cast<size_t>(end - buffer));
  // The shortest scientific form has the digits that read back exactly; only the
  // point moves.
  const std::string_view scientific(buffer, static_cast<size_t>(end - buffer));
  const size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e))
    if (IsDigit(c)) digits += c;
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), end, exponent);

  const long before = exponent + 1;  // digits before the point
  const long length = static_cast<long>(digits.size());
  std::string text = number < 0 ? "-" : "";
  if (before <= 0) {
    text += "0." + std::string(static_cast<size_t>(-before), '0') + digits;
  } else if (before >= length) {
    text += digits + std::string(static_cast<size_t>(before - length), '0');
  } else {
    text += digits.substr(0, static_cast<size_t>(before)) + '.' +
            digits.substr(static_cast<size_t>(before));
  }
  return text;
}

}  // namespace vortex
