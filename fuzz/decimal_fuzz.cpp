// The decimal reader and writer on any text: no crash, and every number read writes
// in plain decimal that reads back to the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vortex::LeadingNumber(text);
  const auto number = vortex::ParseDecimal(text);
  if (!number) return 0;
  const std::string written = vortex::FormatDecimal(*number);
  const auto again = vortex::ParseDecimal(written);
  if (written.find_first_not_of("-.0123456789") != std::string::npos || !again ||
      *again != *number) {
    std::fprintf(stderr, "\"%.*s\" wrote as \"%s\"\n", static_cast<int>(size),
                 reinterpret_cast<const char*>(data), written.c_str());
    std::abort();
  }
  return 0;
}
