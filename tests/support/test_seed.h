#pragma once

#include <cstdint>
#include <cstdlib>

namespace testing_support {

// The seed of a test's random cases: fixed, so that a run repeats the last one, unless
// REAL48_SEED=<number> asks for another; a test names the seed in its failures.
inline std::uint64_t test_seed() {
  if (const char* text = std::getenv("REAL48_SEED")) return std::strtoull(text, nullptr, 0);
  return 0x5eed4803;
}

}  // namespace testing_support
