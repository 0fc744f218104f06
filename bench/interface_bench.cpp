// The library's standard-shaped interface beside what a user would otherwise reach for:
//   records      packed six-byte records to doubles, beside memcpy of the same bytes, for buffers
//                that stay in the first-level cache, in the second level, and in memory;
//   to_double    the conversion of the bits, beside the conversion through ldexp it replaced;
//   from_chars   real48::from_chars beside std::from_chars and fast_float::from_chars of a double,
//                on numerals that to_chars wrote for random values and on short ones;
//   formatted    to_chars with a format and precision beside std::to_chars of the double, which
//                it is: the peer formats doubles made before the timing, so the difference is
//                the conversion to the double.
// Everything is made from a fixed seed; each benchmark reports items (records, values, numerals).

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ratio_report.h"
#include "real48/charconv.h"
#include "real48/real48.h"

#ifdef LAGTERM_BENCH_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace {

using real48::Real48;

constexpr std::uint64_t SEED = 0x1F'ACE5;

std::mt19937_64 rng(SEED);

// Values over every exponent with random significands and signs, never zero.
std::vector<Real48> random_values(std::size_t count) {
  std::vector<Real48> values;
  while (values.size() < count) {
    const std::uint64_t bits = rng();
    const int e = 1 + static_cast<int>((bits >> 40) % 255);
    values.push_back(Real48::from_fields((bits >> 63) != 0, e, Real48::LEADING_BIT | bits));
  }
  return values;
}

// ---- Records to doubles ------------------------------------------------------------------------

std::vector<std::byte> records_of(std::size_t count) {
  std::vector<std::byte> records(count * real48::RECORD_SIZE);
  const std::vector<Real48> values = random_values(count);
  (void)real48::reals_to_records(values, records);
  return records;
}

void records_to_doubles(benchmark::State& state, const std::vector<std::byte>& records) {
  std::vector<double> doubles(records.size() / real48::RECORD_SIZE);
  for (auto _ : state) {
    const real48::RecordsResult result = real48::records_to_doubles(records, doubles);
    benchmark::DoNotOptimize(result.count);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(doubles.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

void copy_records(benchmark::State& state, const std::vector<std::byte>& records) {
  std::vector<std::byte> copy(records.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), records.data(), records.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(records.size() / real48::RECORD_SIZE));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

void add_records(const std::string& group, std::size_t count) {
  // Held for the whole run: the benchmarks refer to it.
  const auto* records = new std::vector<std::byte>(records_of(count));
  benchmark::RegisterBenchmark((group + "/records_to_doubles").c_str(),
                               [records](benchmark::State& s) { records_to_doubles(s, *records); });
  benchmark::RegisterBenchmark((group + "/memcpy").c_str(),
                               [records](benchmark::State& s) { copy_records(s, *records); });
}

// ---- to_double ---------------------------------------------------------------------------------

// The conversion that to_double replaced: the significand scaled by ldexp.
double ldexp_double(Real48 a) {
  if (a.is_zero()) return 0.0;
  const double magnitude =
      std::ldexp(static_cast<double>(a.significand()), a.exponent() - Real48::UNIT_EXPONENT);
  return a.is_negative() ? -magnitude : magnitude;
}

const std::vector<Real48> conversion_values = random_values(1024);
const std::vector<double> conversion_doubles = [] {
  std::vector<double> doubles;
  for (const Real48 value : conversion_values) doubles.push_back(real48::to_double(value));
  return doubles;
}();

template <class Convert>
void convert_all(benchmark::State& state, Convert convert) {
  std::vector<double> out(conversion_values.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = convert(conversion_values[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}

// ---- from_chars --------------------------------------------------------------------------------

struct Numerals {
  std::string text;                 // one after another
  std::vector<std::size_t> starts;  // and one past the last
};

Numerals numerals_of(const std::vector<std::string>& texts) {
  Numerals numerals;
  for (const std::string& text : texts) {
    numerals.starts.push_back(numerals.text.size());
    numerals.text += text;
  }
  numerals.starts.push_back(numerals.text.size());
  return numerals;
}

// What to_chars writes for random values: most are 12 to 17 bytes.
Numerals shortest_numerals() {
  std::vector<std::string> texts;
  for (const Real48 value : random_values(2000)) {
    char buffer[80];
    texts.emplace_back(buffer, real48::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  }
  return numerals_of(texts);
}

// Up to six digits with a point somewhere, as people write them.
Numerals short_numerals() {
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    std::string digits = std::to_string(1 + rng() % 999'999);
    const std::size_t point = rng() % (digits.size() + 1);
    if (point < digits.size()) digits.insert(point, point == 0 ? "0." : ".");
    texts.push_back(digits);
  }
  return numerals_of(texts);
}

const Numerals shortest = shortest_numerals();
const Numerals short_ones = short_numerals();

template <class Read>
void read_all(benchmark::State& state, const Numerals& numerals, Read read) {
  const std::size_t count = numerals.starts.size() - 1;
  for (auto _ : state) {
    std::size_t checksum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char* first = numerals.text.data() + numerals.starts[i];
      const char* last = numerals.text.data() + numerals.starts[i + 1];
      checksum += read(first, last);
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

std::size_t read_real48(const char* first, const char* last) {
  Real48 value;
  const std::from_chars_result result = real48::from_chars(first, last, value);
  return static_cast<std::size_t>(result.ptr - first) + static_cast<std::size_t>(value.bits() & 1);
}

std::size_t read_double(const char* first, const char* last) {
  double value = 0;
  const std::from_chars_result result = std::from_chars(first, last, value);
  return static_cast<std::size_t>(result.ptr - first) + (value > 1 ? 1 : 0);
}

#ifdef LAGTERM_BENCH_FAST_FLOAT
std::size_t read_fast_float(const char* first, const char* last) {
  double value = 0;
  const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
  return static_cast<std::size_t>(result.ptr - first) + (value > 1 ? 1 : 0);
}
#endif

void add_reading(const std::string& group, const Numerals& numerals) {
  const auto add = [&](const std::string& subject, auto read) {
    benchmark::RegisterBenchmark(
        (group + "/" + subject).c_str(),
        [&numerals, read](benchmark::State& s) { read_all(s, numerals, read); });
  };
  add("from_chars", read_real48);
  add("std::from_chars", read_double);
#ifdef LAGTERM_BENCH_FAST_FLOAT
  add("fast_float", read_fast_float);
#endif
}

// ---- Formatted to_chars ------------------------------------------------------------------------

template <class Write>
void write_all(benchmark::State& state, Write write) {
  for (auto _ : state) {
    std::size_t checksum = 0;
    for (const Real48 value : conversion_values) checksum += write(value);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(conversion_values.size()));
}

void add_formatted(const std::string& group, std::chars_format format, int precision) {
  benchmark::RegisterBenchmark((group + "/to_chars").c_str(), [=](benchmark::State& s) {
    write_all(s, [=](Real48 value) {
      char buffer[96];
      return static_cast<std::size_t>(
          real48::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr - buffer);
    });
  });
  // The doubles are made before the timing: this is the formatting alone.
  benchmark::RegisterBenchmark((group + "/std::to_chars").c_str(), [=](benchmark::State& s) {
    for (auto _ : s) {
      std::size_t checksum = 0;
      for (const double x : conversion_doubles) {
        char buffer[96];
        checksum += static_cast<std::size_t>(
            std::to_chars(buffer, buffer + sizeof buffer, x, format, precision).ptr - buffer);
      }
      benchmark::DoNotOptimize(checksum);
    }
    s.SetItemsProcessed(s.iterations() * static_cast<std::int64_t>(conversion_doubles.size()));
  });
}

}  // namespace

int main(int argc, char** argv) {
  // 6 KB of records stay in the first-level cache, 384 KB in the second, 96 MB in none.
  add_records("records/6KB", 1024);
  add_records("records/384KB", 64 * 1024);
  add_records("records/96MB", 16 * 1024 * 1024);
  benchmark::RegisterBenchmark("to_double/random_values/to_double", [](benchmark::State& s) {
    convert_all(s, [](Real48 a) { return real48::to_double(a); });
  });
  benchmark::RegisterBenchmark("to_double/random_values/ldexp",
                               [](benchmark::State& s) { convert_all(s, ldexp_double); });
  add_reading("from_chars/shortest_numerals", shortest);
  add_reading("from_chars/short_numerals", short_ones);
  add_formatted("formatted/fixed_3", std::chars_format::fixed, 3);
  add_formatted("formatted/scientific_12", std::chars_format::scientific, 12);
  add_formatted("formatted/general_6", std::chars_format::general, 6);
  return bench::run_with_ratios(
      argc, argv,
      {"records_to_doubles", "to_double", "from_chars", "to_chars", "memcpy", "ldexp",
       "std::from_chars", "fast_float", "std::to_chars"});
}
