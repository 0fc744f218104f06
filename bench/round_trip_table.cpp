// Which six-byte reals have a numeral of at most 64 bytes that the reader turns back into the same
// bytes, and how long the shortest one is: every exponent, each with the same number of seeded
// random significands (the first argument, default 4000), both signs alike (the sign is one more
// byte and reads back the same). Prints the table of the README.
//
//   build/bench/bench/round_trip_table [significands per exponent]

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "real48/real48.h"
#include "real48/to_chars.h"

namespace {

constexpr std::uint64_t SEED = 0x7AB1'E5EED;
constexpr int EXPONENTS_PER_ROW = 16;

// Significant digits of a numeral: those before the exponent, without leading zeros.
int significant_digits(std::string_view text) {
  int count = 0;
  bool leading = true;
  for (const char c : text) {
    if (c == 'e') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++count;
  }
  return count;
}

struct Row {
  int first_exponent = 0;
  int last_exponent = 0;
  long values = 0;
  long reachable = 0;
  std::array<long, 5> digits{};  // up to 12, 13, 14, 15 to 20, more
  std::vector<int> lengths;
};

int digit_class(int digits) {
  if (digits <= 12) return 0;
  if (digits <= 14) return digits - 12;
  return digits <= 20 ? 3 : 4;
}

double percent(long part, long whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void print(const Row& row, const char* name) {
  std::vector<int> lengths = row.lengths;
  std::sort(lengths.begin(), lengths.end());
  const long unreachable = row.values - row.reachable;
  std::printf("| %s | %.1e to %.1e | %.3f%% (%ld) |", name,
              std::ldexp(1.0, row.first_exponent - 129), std::ldexp(2.0, row.last_exponent - 129),
              percent(row.reachable, row.values), unreachable);
  for (const long count : row.digits) std::printf(" %.1f%% |", percent(count, row.reachable));
  std::printf(" %d | %d |\n", lengths[lengths.size() / 2], lengths.back());
}

}  // namespace

int main(int argc, char** argv) {
  const long per_exponent = argc > 1 ? std::atol(argv[1]) : 4000;
  std::mt19937_64 rng(SEED);
  std::vector<Row> rows;
  Row all;
  all.first_exponent = 1;
  all.last_exponent = 255;
  for (int e = 1; e <= 255; ++e) {
    if ((e - 1) % EXPONENTS_PER_ROW == 0)
      rows.push_back(Row{e, std::min(255, e + 15), 0, 0, {}, {}});
    Row& row = rows.back();
    for (long i = 0; i < per_exponent; ++i) {
      const real48::Real48 value =
          real48::Real48::from_fields(false, e, real48::Real48::LEADING_BIT | rng());
      const real48::ShortestChars text = real48::to_chars(value);
      for (Row* r : {&row, &all}) {
        ++r->values;
        if (!text.round_trips) continue;
        ++r->reachable;
        ++r->digits[static_cast<std::size_t>(digit_class(significant_digits(text.view())))];
        r->lengths.push_back(static_cast<int>(text.length));
      }
    }
  }
  std::printf("%ld significands for each exponent, seed %#llx\n\n", per_exponent,
              static_cast<unsigned long long>(SEED));
  std::printf(
      "| exponents | magnitudes | with a numeral (without) | shortest: up to 12 digits | 13 | 14 | "
      "15 to 20 | more | bytes, median | bytes, most |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  char name[16];
  for (const Row& row : rows) {
    std::snprintf(name, sizeof name, "%d-%d", row.first_exponent, row.last_exponent);
    print(row, name);
  }
  print(all, "all");
  return 0;
}
