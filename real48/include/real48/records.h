#pragma once

// Buffers of packed six-byte records, as old data files hold them: one value after another, six
// bytes each in storage order (Real48::from_bytes), no padding. Conversions to and from spans of
// Real48 and of double, for the whole buffer at once. Nothing allocates or throws.
//
// Every conversion checks the sizes first and writes nothing when they do not fit: a buffer whose
// size is no multiple of six (its last record is cut short), or an output with fewer elements
// than the input. The count then is 0. Only doubles_to_records can fail on the way: at the first
// double beyond the range it stops, with the records before it written.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "real48/detail/config.h"
#include "real48/double.h"
#include "real48/value.h"

#if REAL48_DETAIL_AVX2
#include <immintrin.h>
#elif REAL48_DETAIL_SSE2
#include <emmintrin.h>
#endif

namespace real48 {

inline constexpr std::size_t RECORD_SIZE = 6;

// Why a bulk conversion stopped.
enum class RecordError : std::uint8_t {
  none,
  // The buffer's size is no multiple of six.
  partial_record,
  // The output has fewer elements (records, or bytes for six of each) than the input needs.
  output_too_small,
  // A double lies beyond the largest value, or is an infinity or a NaN (doubles_to_records).
  out_of_range,
};

// `count` is the number of values or records written.
struct [[nodiscard]] RecordsResult {
  std::size_t count;
  RecordError error;

  constexpr bool ok() const noexcept { return error == RecordError::none; }
};

namespace detail {

constexpr std::uint64_t RECORD_MASK = (std::uint64_t{1} << 48) - 1;

// Eight bytes from `p`, the first in the lowest bits, whatever the machine's byte order.
inline std::uint64_t load_eight(const std::byte* p) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t little = 0;
    for (int j = 8; j-- > 0;) little = little << 8 | std::to_integer<std::uint64_t>(p[j]);
    word = little;
  }
  return word;
}

// Record i's six bytes as one number; an eight-byte load where the buffer goes on for two more
// bytes, so that all but the last record take one load.
inline std::uint64_t record_bits(const std::byte* records, std::size_t i,
                                 std::size_t count) noexcept {
  const std::byte* p = records + i * RECORD_SIZE;
  if (i + 1 < count) return load_eight(p) & RECORD_MASK;
  std::uint64_t bits = 0;
  for (std::size_t j = RECORD_SIZE; j-- > 0;)
    bits = bits << 8 | std::to_integer<std::uint64_t>(p[j]);
  return bits;
}

inline void store_record(std::byte* p, std::uint64_t bits) noexcept {
  for (std::size_t j = 0; j < RECORD_SIZE; ++j) p[j] = static_cast<std::byte>(bits >> (8 * j));
}

constexpr RecordError fit(std::size_t bytes, std::size_t elements) noexcept {
  if (bytes % RECORD_SIZE != 0) return RecordError::partial_record;
  if (elements < bytes / RECORD_SIZE) return RecordError::output_too_small;
  return RecordError::none;
}

inline std::span<const std::byte> as_record_bytes(std::span<const std::uint8_t> bytes) noexcept {
  return std::as_bytes(bytes);
}

inline std::span<std::byte> as_record_bytes(std::span<std::uint8_t> bytes) noexcept {
  return std::as_writable_bytes(bytes);
}

}  // namespace detail

namespace detail {

#if REAL48_DETAIL_AVX2
// Four records from the 32 bytes at `p`, each moved into a 64-bit lane: the dwords that hold
// records 0 and 1 go to the low half, those of records 2 and 3 to the high half, and a byte
// shuffle in each half takes every record's six bytes, the rest zero.
inline __m256i four_records(const std::byte* p) noexcept {
  const __m256i dwords = _mm256_setr_epi32(0, 1, 1, 2, 3, 4, 4, 5);
  const __m256i bytes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, -1, -1, 10, 11, 12, 13, 14, 15, -1, -1,
                                         0, 1, 2, 3, 4, 5, -1, -1, 10, 11, 12, 13, 14, 15, -1, -1);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(x, dwords), bytes);
}

// double_bits_of on four records at once, step for step.
inline __m256i double_bits_of(__m256i bits) noexcept {
  constexpr std::uint64_t SIGN = std::uint64_t{1} << 63;
  constexpr std::uint64_t FRACTION = ((std::uint64_t{1} << (Real48::SIGNIFICAND_BITS - 1)) - 1)
                                     << FRACTION_SHIFT_TO_DOUBLE;
  constexpr auto REBIAS = DOUBLE_EXPONENT_BIAS - Real48::EXPONENT_BIAS;
  const __m256i exponent = _mm256_and_si256(bits, _mm256_set1_epi64x(0xff));
  const __m256i sign = _mm256_and_si256(_mm256_slli_epi64(bits, 16),
                                        _mm256_set1_epi64x(static_cast<long long>(SIGN)));
  const __m256i fraction = _mm256_and_si256(_mm256_slli_epi64(bits, FRACTION_SHIFT_TO_DOUBLE - 8),
                                            _mm256_set1_epi64x(static_cast<long long>(FRACTION)));
  const __m256i biased = _mm256_slli_epi64(_mm256_add_epi64(exponent, _mm256_set1_epi64x(REBIAS)),
                                           DOUBLE_FRACTION_BITS);
  const __m256i zero = _mm256_cmpeq_epi64(exponent, _mm256_setzero_si256());
  return _mm256_andnot_si256(zero, _mm256_or_si256(_mm256_or_si256(sign, fraction), biased));
}
#elif REAL48_DETAIL_SSE2
// Two records from the 16 bytes at `p`: the first in the low half as loaded, the second moved
// down by six bytes; the bits above each record's 48 do not matter to double_bits_of.
inline __m128i two_records(const std::byte* p) noexcept {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_unpacklo_epi64(x, _mm_srli_si128(x, RECORD_SIZE));
}

// double_bits_of on two records at once, step for step.
inline __m128i double_bits_of(__m128i bits) noexcept {
  constexpr std::uint64_t SIGN = std::uint64_t{1} << 63;
  constexpr std::uint64_t FRACTION = ((std::uint64_t{1} << (Real48::SIGNIFICAND_BITS - 1)) - 1)
                                     << FRACTION_SHIFT_TO_DOUBLE;
  constexpr auto REBIAS = DOUBLE_EXPONENT_BIAS - Real48::EXPONENT_BIAS;
  const __m128i exponent = _mm_and_si128(bits, _mm_set1_epi64x(0xff));
  const __m128i sign =
      _mm_and_si128(_mm_slli_epi64(bits, 16), _mm_set1_epi64x(static_cast<long long>(SIGN)));
  const __m128i fraction = _mm_and_si128(_mm_slli_epi64(bits, FRACTION_SHIFT_TO_DOUBLE - 8),
                                         _mm_set1_epi64x(static_cast<long long>(FRACTION)));
  const __m128i biased =
      _mm_slli_epi64(_mm_add_epi64(exponent, _mm_set1_epi64x(REBIAS)), DOUBLE_FRACTION_BITS);
  // SSE2 compares 32-bit lanes only: the low one of each half holds the exponent, and its result
  // goes to both.
  const __m128i zero = _mm_shuffle_epi32(_mm_cmpeq_epi32(exponent, _mm_setzero_si128()), 0xA0);
  return _mm_andnot_si128(zero, _mm_or_si128(_mm_or_si128(sign, fraction), biased));
}
#endif

}  // namespace detail

// Each record as the double of its value, exactly: a bit conversion per record with no branch,
// from loads of eight or sixteen bytes wherever the buffer goes on far enough.
inline RecordsResult records_to_doubles(std::span<const std::byte> records,
                                        std::span<double> values) noexcept {
  if (const RecordError error = detail::fit(records.size(), values.size());
      error != RecordError::none) {
    return {0, error};
  }
  const std::size_t count = records.size() / RECORD_SIZE;
  const std::byte* in = records.data();
  double* out = values.data();
  std::size_t i = 0;
#if REAL48_DETAIL_AVX2
  // Four records from one load of 32 bytes, which ends 32 bytes after the first record.
  for (; i + 6 <= count; i += 4) {
    _mm256_storeu_pd(
        out + i,
        _mm256_castsi256_pd(detail::double_bits_of(detail::four_records(in + i * RECORD_SIZE))));
  }
#elif REAL48_DETAIL_SSE2
  // Four records from two loads of 16 bytes, the second ending 28 bytes after the first record.
  for (; i + 5 <= count; i += 4) {
    const std::byte* p = in + i * RECORD_SIZE;
    _mm_storeu_pd(out + i, _mm_castsi128_pd(detail::double_bits_of(detail::two_records(p))));
    _mm_storeu_pd(
        out + i + 2,
        _mm_castsi128_pd(detail::double_bits_of(detail::two_records(p + 2 * RECORD_SIZE))));
  }
#endif
  // Four records from three loads of eight bytes, which end with the fourth record.
  for (; i + 4 <= count; i += 4) {
    const std::byte* p = in + i * RECORD_SIZE;
    const std::uint64_t w0 = detail::load_eight(p);
    const std::uint64_t w1 = detail::load_eight(p + 8);
    const std::uint64_t w2 = detail::load_eight(p + 16);
    out[i] = std::bit_cast<double>(detail::double_bits_of(w0));
    out[i + 1] = std::bit_cast<double>(detail::double_bits_of(w0 >> 48 | w1 << 16));
    out[i + 2] = std::bit_cast<double>(detail::double_bits_of(w1 >> 32 | w2 << 32));
    out[i + 3] = std::bit_cast<double>(detail::double_bits_of(w2 >> 16));
  }
  for (; i < count; ++i) {
    out[i] = std::bit_cast<double>(detail::double_bits_of(detail::record_bits(in, i, count)));
  }
  return {count, RecordError::none};
}

// Each record as its value, its six bytes as they are.
inline RecordsResult records_to_reals(std::span<const std::byte> records,
                                      std::span<Real48> values) noexcept {
  if (const RecordError error = detail::fit(records.size(), values.size());
      error != RecordError::none) {
    return {0, error};
  }
  const std::size_t count = records.size() / RECORD_SIZE;
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = Real48::from_bits(detail::record_bits(records.data(), i, count));
  }
  return {count, RecordError::none};
}

// Each value's six bytes, into the first 6 x values.size() bytes of the buffer.
inline RecordsResult reals_to_records(std::span<const Real48> values,
                                      std::span<std::byte> records) noexcept {
  if (records.size() / RECORD_SIZE < values.size()) return {0, RecordError::output_too_small};
  for (std::size_t i = 0; i < values.size(); ++i) {
    detail::store_record(records.data() + i * RECORD_SIZE, values[i].bits());
  }
  return {values.size(), RecordError::none};
}

// Each double as the nearest value (real_from_double), into the first 6 x values.size() bytes of
// the buffer. Stops at the first double beyond the range: `count` records are written, the
// record of that double and those after it are not.
inline RecordsResult doubles_to_records(std::span<const double> values,
                                        std::span<std::byte> records) noexcept {
  if (records.size() / RECORD_SIZE < values.size()) return {0, RecordError::output_too_small};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const RealResult real = real_from_double(values[i]);
    if (real.overflow) return {i, RecordError::out_of_range};
    detail::store_record(records.data() + i * RECORD_SIZE, real.value.bits());
  }
  return {values.size(), RecordError::none};
}

// The same on buffers of std::uint8_t.
inline RecordsResult records_to_doubles(std::span<const std::uint8_t> records,
                                        std::span<double> values) noexcept {
  return records_to_doubles(detail::as_record_bytes(records), values);
}

inline RecordsResult records_to_reals(std::span<const std::uint8_t> records,
                                      std::span<Real48> values) noexcept {
  return records_to_reals(detail::as_record_bytes(records), values);
}

inline RecordsResult reals_to_records(std::span<const Real48> values,
                                      std::span<std::uint8_t> records) noexcept {
  return reals_to_records(values, detail::as_record_bytes(records));
}

inline RecordsResult doubles_to_records(std::span<const double> values,
                                        std::span<std::uint8_t> records) noexcept {
  return doubles_to_records(values, detail::as_record_bytes(records));
}

}  // namespace real48
