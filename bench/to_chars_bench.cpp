// Writing numbers: real48::to_chars, the shortest numeral that the reader turns back into the same
// six bytes, beside the host's shortest double formatting, std::to_chars of the double equal to
// the value (to_double is exact, and done before the timed loop), on one corpus made from a fixed
// seed; as throughput on independent values and as a dependent chain.
//
// Classes: values with random bits over every exponent (most need 12 to 17 bytes), values read
// from short numerals of 1 to 6 digits with an exponent (the shortest numeral is short, but every
// shorter length is tried), and whole numbers below 2^31. The exact expansion is measured alone:
// the host has no such formatting to set beside it. The counter complete_search is the share of
// values that take the complete search rather than the fast path or the whole numbers' way.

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
#include "to_chars_fast.h"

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

// A value's written form as a number the processor must wait for: its length, flag and first
// character.
std::size_t digest_of(Real48 value) {
  const real48::ShortestChars text = real48::to_chars(value);
  return text.length + (text.round_trips ? 1 : 0) + static_cast<unsigned char>(text.chars[0]);
}

std::size_t digest_of_double(double value) {
  char buffer[32];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return static_cast<std::size_t>(end.ptr - buffer) + static_cast<unsigned char>(buffer[0]);
}

std::size_t digest_of_exact(Real48 value) {
  const real48::ExactChars text = real48::to_exact_chars(value);
  return text.length + static_cast<unsigned char>(text.chars[0]);
}

// Throughput: every digest goes into a checksum, so no call can be left out, and the calls are
// independent of each other.
template <class Input, class Digest>
void write_all(benchmark::State& state, const std::vector<Input>& inputs, Digest digest) {
  for (auto _ : state) {
    std::size_t checksum = 0;
    for (const Input input : inputs) checksum += digest(input);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

// A dependent chain: each input's place in the corpus is moved by the difference between the
// previous digest and what it is known to be, zero, so no call can start before the previous one
// has ended.
template <class Input, class Digest>
void write_chained(benchmark::State& state, const std::vector<Input>& inputs, Digest digest) {
  std::vector<std::size_t> expected;
  for (const Input input : inputs) expected.push_back(digest(input));
  for (auto _ : state) {
    std::size_t carry = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) carry = digest(inputs[i + carry]) - expected[i];
    benchmark::DoNotOptimize(carry);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

// The doubles for the host's formatting are made before its loop, as a caller holding doubles
// would have them.
std::vector<double> doubles_of(const std::vector<Real48>& values) {
  std::vector<double> doubles;
  for (const Real48 value : values) doubles.push_back(real48::to_double(value));
  return doubles;
}

template <class Input, class Digest>
void add(const std::string& name, const std::vector<Input>& inputs, Digest digest, bool chain) {
  benchmark::RegisterBenchmark(name.c_str(), [&inputs, digest, chain](benchmark::State& state) {
    if (chain) {
      write_chained(state, inputs, digest);
    } else {
      write_all(state, inputs, digest);
    }
  });
}

// The share of values that to_chars takes the complete search for, past the whole numbers and
// the fast path; the rest of the time is theirs.
double complete_search_share(const std::vector<Real48>& values) {
  std::size_t count = 0;
  for (const Real48 value : values) count += real48::to_chars_detail::needs_complete_search(value);
  return static_cast<double>(count) / static_cast<double>(values.size());
}

void add_shortest(const std::string& row, const std::vector<Real48>& values,
                  const std::vector<double>& doubles) {
  const double share = complete_search_share(values);
  for (const bool chain : {false, true}) {
    const std::string group = row + (chain ? "/chain" : "/throughput");
    benchmark::RegisterBenchmark((group + "/to_chars").c_str(),
                                 [&values, chain, share](benchmark::State& state) {
                                   if (chain) {
                                     write_chained(state, values, digest_of);
                                   } else {
                                     write_all(state, values, digest_of);
                                   }
                                   state.counters["complete_search"] = share;
                                 });
    add(group + "/std::to_chars", doubles, digest_of_double, chain);
  }
}

const std::vector<double> random_doubles = doubles_of(random_values);
const std::vector<double> short_doubles = doubles_of(short_values);
const std::vector<double> integer_doubles = doubles_of(integer_values);

}  // namespace

int main(int argc, char** argv) {
  std::printf("corpus: %d values in each of three classes\n", VALUES_PER_CLASS);
  add_shortest("shortest/random_bits", random_values, random_doubles);
  add_shortest("shortest/short_numerals", short_values, short_doubles);
  add_shortest("shortest/integers", integer_values, integer_doubles);
  add("exact/random_bits/throughput/to_exact_chars", random_values, digest_of_exact, false);
  return bench::run_with_ratios(
      argc, argv, {"to_chars", "to_exact_chars", "std::to_chars"}, {"throughput", "chain"},
      {"values",
       {{"shortest/random_bits", "random bits, every exponent"},
        {"shortest/short_numerals", "read from numerals of 1 to 6 digits"},
        {"shortest/integers", "whole numbers below 2^31"},
        {"exact/random_bits", "random bits, every exponent"}},
       {{"std::to_chars", "`std::to_chars` of the double"}}});
}
