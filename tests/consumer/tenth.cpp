// What a user of the library writes: text in, arithmetic with operators, text out through
// std::cout, fmt and to_chars, and a buffer of six-byte records read as doubles.
#include <fmt/format.h>
#include <real48/charconv.h>
#include <real48/fmt.h>
#include <real48/format.h>
#include <real48/ostream.h>
#include <real48/real48.h>
#include <real48/to_chars.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

real48::Real48 read_numeral(std::string_view text);
std::string why_not(std::string_view text);
std::string write_numeral(real48::Real48 value);

// Every six-byte real is a double, at compile time too.
static_assert(real48::to_double(real48::real_from_integer(3)) == 3.0);
static_assert(real48::real_from_double(0.5).value ==
              real48::real_from_integer(1) / real48::real_from_integer(2));

int main() {
  using real48::Real48;
  const Real48 tenth = read_numeral("0.1");
  const Real48 third = tenth / real48::real_from_integer(3);
  Real48 sum = third;
  sum += third + third;
  std::cout << tenth << ' ' << third << ' ' << (sum == tenth) << ' ' << (-tenth < tenth) << '\n';
  fmt::print("{:.3f} {:e} {} {:>8}|\n", third, tenth, -tenth, tenth);
#if defined(__cpp_lib_format)
  if (std::format("{}", tenth) != "0.1") return 1;
#endif
  std::cout << why_not("1e64") << ", " << why_not("2e38") << ", " << why_not("x") << '\n';

  // A buffer of packed records, as an old data file holds them: 0.1, -2.5 and 1e38.
  const std::vector<std::uint8_t> records = {0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c, 0x82, 0x00, 0x00,
                                             0x00, 0x00, 0xa0, 0xff, 0xb5, 0x50, 0x99, 0x76, 0x16};
  std::array<double, 3> doubles{};
  const real48::RecordsResult converted = real48::records_to_doubles(records, doubles);
  if (!converted.ok()) return 1;
  fmt::print("{} {} {}\n", doubles[0], doubles[1], doubles[2]);
  // And back: the doubles to records, those to values, the values to records again.
  std::vector<std::byte> again(records.size());
  std::vector<Real48> reals(doubles.size());
  std::vector<std::uint8_t> once_more(records.size());
  if (!real48::doubles_to_records(doubles, again).ok() ||
      !real48::records_to_reals(again, reals).ok() ||
      !real48::reals_to_records(reals, once_more).ok() || once_more != records ||
      !identical(reals[1], -(real48::real_from_integer(5) / real48::real_from_integer(2))) ||
      real48::real_trunc(reals[1]).value != -2) {
    return 1;
  }
  std::array<std::byte, 6> six{};
  (-Real48::from_bytes(std::span<const std::uint8_t, 6>(records.data(), 6))).to_bytes(six);
  std::cout << std::hex << std::to_integer<int>(six[5]) << std::dec << '\n';

  using limits = std::numeric_limits<Real48>;
  try {
    (void)(limits::max() * real48::real_from_integer(2));
    return 1;
  } catch (const std::overflow_error&) {
  }
  const std::unordered_set<Real48> seen = {tenth, read_numeral(".1"), third};
  char fixed[64];
  const auto [end, error] = real48::to_chars(fixed, fixed + sizeof fixed, limits::epsilon(),
                                             std::chars_format::scientific, 4);
  std::cout << seen.size() << ' ' << std::string_view(fixed, end) << ' '
            << real48::real_from_integer(std::int64_t{1} << 62) << ' ' << write_numeral(third)
            << ' ' << real48::to_exact_chars(tenth).view() << ' '
            << real48::real_scale_pow10(tenth, 3).value << '\n';
  return error == std::errc{} ? 0 : 1;
}
