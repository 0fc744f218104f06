// Six bytes where they lie, and buffers of packed records: every conversion against the one value
// at a time it stands for, at every count up to a few records and from unaligned addresses, and
// what each does with a size that does not fit.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "real48/real48.h"
#include "support/real48_reference.h"

namespace {

using real48::Real48;
using real48::RecordError;
using real48::RecordsResult;
using testing_support::hex;

constexpr double UNTOUCHED = -12345.0;

// Seeded records over every exponent, zeros with stray bytes and both sign bits among them.
std::vector<std::uint8_t> seeded_records(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint8_t> bytes(count * real48::RECORD_SIZE);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
  for (std::size_t i = 0; i < count; i += 7) bytes[i * real48::RECORD_SIZE] = 0;
  return bytes;
}

Real48 record(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  std::array<std::uint8_t, 6> six{};
  for (std::size_t j = 0; j < six.size(); ++j) six[j] = bytes[i * 6 + j];
  return Real48::from_bytes(six);
}

TEST(SixBytes, FromAndToSpansOfBytesAndOfUint8) {
  const std::array<std::uint8_t, 6> tenth = {0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c};
  const std::array<std::byte, 6> as_bytes = {std::byte{0x7d}, std::byte{0xcd}, std::byte{0xcc},
                                             std::byte{0xcc}, std::byte{0xcc}, std::byte{0x4c}};
  const Real48 a = Real48::from_bytes(std::span<const std::uint8_t, 6>(tenth));
  const Real48 b = Real48::from_bytes(std::span<const std::byte, 6>(as_bytes));
  EXPECT_EQ(hex(a), "7d cd cc cc cc 4c");
  EXPECT_TRUE(identical(a, b));
  std::array<std::uint8_t, 8> out{};
  a.to_bytes(std::span<std::uint8_t, 6>(out.data() + 1, 6));
  EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0, 0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c, 0}));
  std::array<std::byte, 6> out_bytes{};
  b.to_bytes(out_bytes);
  EXPECT_EQ(out_bytes, as_bytes);
  EXPECT_EQ(Real48::from_bits(a.bits() | std::uint64_t{0xffff} << 48).bits(), a.bits());
}

// Every count of records from 0 to 40, each buffer starting at every offset of eight so that the
// loads are unaligned, and the buffer exactly as long as its records: the last record must not be
// read past its end (the sanitized build sees it).
TEST(Records, ToDoublesAndRealsAreTheValueAtATime) {
  for (std::size_t count = 0; count <= 40; ++count) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(testing::Message() << count << " records at offset " << offset);
      const std::vector<std::uint8_t> seeded = seeded_records(count, count * 8 + offset);
      std::vector<std::uint8_t> shifted(offset + seeded.size());
      std::copy(seeded.begin(), seeded.end(),
                shifted.begin() + static_cast<std::ptrdiff_t>(offset));
      const std::span<const std::uint8_t> records = std::span(shifted).subspan(offset);
      std::vector<double> doubles(count + 1, UNTOUCHED);
      std::vector<Real48> reals(count);
      const RecordsResult to_doubles = real48::records_to_doubles(records, doubles);
      const RecordsResult to_reals = real48::records_to_reals(std::as_bytes(records), reals);
      ASSERT_TRUE(to_doubles.ok() && to_reals.ok());
      ASSERT_EQ(to_doubles.count, count);
      ASSERT_EQ(to_reals.count, count);
      for (std::size_t i = 0; i < count; ++i) {
        const Real48 value = record(seeded, i);
        ASSERT_EQ(doubles[i], testing_support::exact_double(value)) << hex(value);
        ASSERT_TRUE(identical(reals[i], value)) << hex(value);
      }
      EXPECT_EQ(doubles[count], UNTOUCHED);
    }
  }
}

TEST(Records, FromDoublesAndRealsAreTheValueAtATime) {
  const std::vector<std::uint8_t> seeded = seeded_records(50, 48);
  std::vector<Real48> reals(50);
  std::vector<double> doubles(50);
  for (std::size_t i = 0; i < reals.size(); ++i) {
    reals[i] = record(seeded, i);
    // Not a real's double, so that the rounding of each one is at work.
    doubles[i] = testing_support::exact_double(reals[i]) * (1 + 0x1p-45);
  }
  std::vector<std::uint8_t> from_reals(seeded.size() + 6, 0xee);
  const RecordsResult written = real48::reals_to_records(reals, from_reals);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.count, reals.size());
  EXPECT_TRUE(std::equal(seeded.begin(), seeded.end(), from_reals.begin()));
  EXPECT_EQ(from_reals.back(), 0xee);

  std::vector<std::byte> from_doubles(seeded.size());
  ASSERT_TRUE(real48::doubles_to_records(doubles, from_doubles).ok());
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    const Real48 expected = real48::real_from_double(doubles[i]).value;
    std::array<std::byte, 6> six{};
    std::copy_n(from_doubles.begin() + static_cast<std::ptrdiff_t>(6 * i), 6, six.begin());
    EXPECT_TRUE(identical(Real48::from_bytes(six), expected)) << doubles[i];
  }
}

// A size that does not fit writes nothing, and says why; a double beyond the range stops the
// conversion there.
TEST(Records, SizesThatDoNotFit) {
  const std::vector<std::uint8_t> seeded = seeded_records(4, 1);
  std::vector<double> doubles(4, UNTOUCHED);
  std::vector<Real48> reals(3);
  const RecordsResult cut =
      real48::records_to_doubles(std::span(seeded).first(seeded.size() - 1), doubles);
  EXPECT_EQ(cut.error, RecordError::partial_record);
  EXPECT_EQ(cut.count, 0u);
  EXPECT_EQ(doubles, std::vector<double>(4, UNTOUCHED));
  EXPECT_EQ(real48::records_to_reals(seeded, reals).error, RecordError::output_too_small);
  EXPECT_EQ(real48::records_to_doubles(seeded, std::span(doubles).first(3)).error,
            RecordError::output_too_small);
  EXPECT_EQ(doubles, std::vector<double>(4, UNTOUCHED));

  std::vector<std::uint8_t> out(4 * 6 - 1, 0xee);
  EXPECT_EQ(real48::reals_to_records(std::vector<Real48>(4), out).error,
            RecordError::output_too_small);
  EXPECT_EQ(out, std::vector<std::uint8_t>(4 * 6 - 1, 0xee));
  const std::vector<double> beyond = {1.0, 2.0, 1e39, 3.0};
  std::vector<std::uint8_t> records(4 * 6, 0xee);
  const RecordsResult stopped = real48::doubles_to_records(beyond, records);
  EXPECT_EQ(stopped.error, RecordError::out_of_range);
  EXPECT_EQ(stopped.count, 2u);
  EXPECT_EQ(records[12], 0xee);
  EXPECT_EQ(real48::doubles_to_records(
                std::vector<double>{std::numeric_limits<double>::quiet_NaN()}, records)
                .error,
            RecordError::out_of_range);
}

}  // namespace
