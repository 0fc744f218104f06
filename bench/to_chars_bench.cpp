// Writing numbers: real48::to_chars, the shortest numeral that the reader turns back into the same
// six bytes, beside the host's shortest double formatting, std::to_chars of the double equal to
// the value (to_double is exact), on one corpus made from a fixed seed.
//
// Classes: values with random bits over every exponent (most need 12 to 17 bytes), values read
// from short numerals of 1 to 6 digits with an exponent (the shortest numeral is short, but every
// shorter length is tried), and whole numbers below 2^31. The exact expansion is measured alone:
// the host has no such formatting to set beside it.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "real48/parse_real.h"
#include "real48/real48.h"
#include "real48/to_chars.h"

namespace {

constexpr std::uint64_t SEED = 0x70C4'A25E;
constexpr int VALUES_PER_CLASS = 2000;

using real48::Real48;

std::vector<Real48> random_bits(std::mt19937_64& rng) {
  std::vector<Real48> values;
  while (values.size() < VALUES_PER_CLASS) {
    const std::uint64_t bits = rng();
    const int e = 1 + static_cast<int>((bits >> 40) % 255);
    values.push_back(Real48::from_fields((bits >> 63) != 0, e, Real48::LEADING_BIT | bits));
  }
  return values;
}

std::vector<Real48> short_numerals(std::mt19937_64& rng) {
  std::vector<Real48> values;
  while (values.size() < VALUES_PER_CLASS) {
    const std::string digits = std::to_string(1 + rng() % 999'999);
    const std::string text = digits + "e" + std::to_string(static_cast<int>(rng() % 70) - 40);
    const real48::ParsedReal parsed = real48::parse_real(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (parsed.ok() && !parsed.value.is_zero()) values.push_back(parsed.value);
  }
  return values;
}

std::vector<Real48> integers(std::mt19937_64& rng) {
  std::vector<Real48> values;
  while (values.size() < VALUES_PER_CLASS) {
    values.push_back(real48::real_from_integer(static_cast<std::int32_t>(rng() >> 33)));
  }
  return values;
}

std::mt19937_64 rng(SEED);
const std::vector<Real48> random_values = random_bits(rng);
const std::vector<Real48> short_values = short_numerals(rng);
const std::vector<Real48> integer_values = integers(rng);

// Every length and flag goes into a checksum, so no call can be left out.
template <class Write>
void write_all(benchmark::State& state, const std::vector<Real48>& values, Write write) {
  for (auto _ : state) {
    std::size_t checksum = 0;
    for (const Real48 value : values) checksum += write(value);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

std::size_t write_to_chars(Real48 value) {
  const real48::ShortestChars text = real48::to_chars(value);
  return text.length + (text.round_trips ? 1 : 0) + static_cast<unsigned char>(text.chars[0]);
}

std::size_t write_double(Real48 value) {
  char buffer[32];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, real48::to_double(value));
  return static_cast<std::size_t>(end.ptr - buffer) + static_cast<unsigned char>(buffer[0]);
}

std::size_t write_exact(Real48 value) {
  const real48::ExactChars text = real48::to_exact_chars(value);
  return text.length + static_cast<unsigned char>(text.chars[0]);
}

template <class Write>
void add(const std::string& name, const std::vector<Real48>& values, Write write) {
  benchmark::RegisterBenchmark(
      name.c_str(), [&values, write](benchmark::State& state) { write_all(state, values, write); });
}

void add_shortest(const std::string& group, const std::vector<Real48>& values) {
  add(group + "/to_chars", values, write_to_chars);
  add(group + "/std::to_chars", values, write_double);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("corpus: %d values in each of three classes\n", VALUES_PER_CLASS);
  add_shortest("shortest/random_bits", random_values);
  add_shortest("shortest/short_numerals", short_values);
  add_shortest("shortest/integers", integer_values);
  add("exact/random_bits/to_exact_chars", random_values, write_exact);
  return bench::run_with_ratios(argc, argv, {"to_chars", "to_exact_chars", "std::to_chars"});
}
