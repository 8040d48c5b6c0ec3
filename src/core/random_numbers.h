// Seeded uniform random numbers in [0, 1), shared by every platform backend.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>

namespace vortex {

class RandomNumbers {
 public:
  explicit RandomNumbers(std::uint64_t seed = 0) : engine_(seed) {}
  // Any double seeds, fractions and negatives included: its bits are the seed.
  // (memcpy rather than std::bit_cast, which emscripten's libc++ lacks.)
  void Seed(double seed) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    engine_.seed(bits);
  }
  // 53 random bits scaled into [0, 1).
  double Next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace vortex
