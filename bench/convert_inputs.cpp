// Writes the inputs of the converter's benchmark into a folder: COUNT records of two kinds, each
// as six-byte reals and as the equal doubles, so that real48 and the floor convert the same
// values.
//
//   convert_inputs FOLDER COUNT [SEED]
//     random.r48, random.f64   uniformly random six-byte patterns (every value is a double)
//     short.r48, short.f64     numerals of 1 to 7 significant digits and a small exponent, as
//                              the reader reads them, and as the double nearest to the numeral
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "real48/double.h"
#include "real48/parse_real.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string folder = argv[1];
  const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 0) : 0x5eed4803);
  std::ofstream random_r48(folder + "/random.r48", std::ios::binary);
  std::ofstream random_f64(folder + "/random.f64", std::ios::binary);
  std::ofstream short_r48(folder + "/short.r48", std::ios::binary);
  std::ofstream short_f64(folder + "/short.f64", std::ios::binary);
  const auto put = [](std::ofstream& r48, std::ofstream& f64, real48::Real48 value, double x) {
    const auto bytes = value.bytes();
    r48.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    f64.write(reinterpret_cast<const char*>(&x), sizeof x);
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    std::array<std::uint8_t, 6> bytes{};
    const std::uint64_t bits = rng();
    for (std::size_t b = 0; b < bytes.size(); ++b)
      bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    const real48::Real48 value = real48::Real48::from_bytes(bytes);
    put(random_r48, random_f64, value, real48::to_double(value));

    std::string numeral = rng() % 4 == 0 ? "-" : "";
    const std::uint64_t digits = 1 + rng() % 7;
    numeral += std::to_string(1 + rng() % 9);
    for (std::uint64_t d = 1; d < digits; ++d) numeral += static_cast<char>('0' + rng() % 10);
    if (digits > 1 && rng() % 2) numeral.insert(numeral.size() - 1 - rng() % (digits - 1), 1, '.');
    numeral += 'e';
    numeral += std::to_string(static_cast<int>(rng() % 21) - 10);
    const real48::ParsedReal read = real48::parse_real(numeral);
    double x = 0;
    std::from_chars(numeral.data(), numeral.data() + numeral.size(), x);
    put(short_r48, short_f64, read.value, x);
  }
  return 0;
}
