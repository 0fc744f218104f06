#pragma once

#include <cstdint>
#include <cstdlib>

namespace testing_support {

// The seed of a test's random cases: fixed, so that a run repeats the last one, unless
// REAL48_SEED=<number> asks for another; a test names the seed in its failures. Each test file
// keeps the fixed seed it has always had, so that its cases stay the ones it was written on.
inline std::uint64_t test_seed(std::uint64_t fixed = 0x5eed4803) {
  if (const char* text = std::getenv("REAL48_SEED")) return std::strtoull(text, nullptr, 0);
  return fixed;
}

}  // namespace testing_support
