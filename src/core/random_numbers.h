// Seeded uniform random numbers in [0, 1), shared by every platform backend.
#pragma once

#include <bit>
#include <cstdint>
#include <random>

namespace vortex {

class RandomNumbers {
 public:
  explicit RandomNumbers(std::uint64_t seed = 0) : engine_(seed) {}
  // Any double seeds, fractions and negatives included: its bits are the seed.
  void Seed(double seed) { engine_.seed(std::bit_cast<std::uint64_t>(seed)); }
  // 53 random bits scaled into [0, 1).
  double Next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace vortex
