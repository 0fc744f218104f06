#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

// The two console streams over standard input and output, the number input and output of the
// drivers, the pending input/output error, and the one way a run ends.
namespace console {

// Both stream buffers hold this many bytes: one platform read or write moves at most this much.
inline constexpr std::size_t TEXT_BUFFER_SIZE = 128;
inline constexpr std::size_t INTEGER_TOKEN_LIMIT = 32;

// Codes that the streams leave in pending_io_error.
inline constexpr std::uint16_t SHORT_WRITE = 101;
inline constexpr std::uint16_t NOT_OPEN_FOR_INPUT = 104;
inline constexpr std::uint16_t NOT_OPEN_FOR_OUTPUT = 105;
inline constexpr std::uint16_t INVALID_NUMERIC_FORMAT = 106;
// Run-time error codes raised outside the streams.
inline constexpr std::uint16_t DIVISION_BY_ZERO = 200;
inline constexpr std::uint16_t RANGE_CHECK = 201;
inline constexpr std::uint16_t INVALID_FLOATING_POINT_OPERATION = 207;
inline constexpr std::uint16_t INTERRUPT_KEY = 255;

enum class StreamMode : std::uint8_t { closed, input, output };

struct ConsoleInput {
  StreamMode mode;
  std::array<std::uint8_t, TEXT_BUFFER_SIZE> buffer;
  // Invariant: 0 <= buffer_pos <= buffer_end <= TEXT_BUFFER_SIZE; the bytes in between are
  // delivered and not yet consumed.
  std::size_t buffer_pos;
  std::size_t buffer_end;
  // Whether the input delivered so far held an LF that ended no line (one not directly after a
  // CR), the mark of a file with Unix line ends; and whether the last read ended in a CR, whose
  // LF may come with the next read.
  bool lone_line_feed;
  bool ended_in_cr;
};

struct ConsoleOutput {
  StreamMode mode;
  std::array<std::uint8_t, TEXT_BUFFER_SIZE> buffer;
  std::size_t buffer_count;
  // Decided once when the stream is opened: a character device gets each line as it ends, a
  // file or pipe gets everything in one write at termination.
  bool is_device;
};

// Names the driver statement at which a run-time error arose; printed as SSSS:OOOO.
struct FailureSite {
  std::uint16_t segment;
  std::uint16_t offset;
  friend constexpr bool operator==(FailureSite, FailureSite) = default;
};

// Stands for "no statement": the interrupt key and orderly ends write no message.
inline constexpr FailureSite NO_SITE{0, 0};
// A divide fault comes from no driver statement: nothing on the programs' paths divides by a
// value that can be zero.
inline constexpr FailureSite DIVIDE_FAULT_SITE{0, 1};

extern ConsoleInput console_input;
extern ConsoleOutput console_output;
// 0 when no input/output error is pending. While one is, every stream operation does nothing.
extern std::uint16_t pending_io_error;

// Start-up: clears the console state, puts the responses to the interrupt key and to a divide
// fault in place, and opens both streams over the given platform's standard input and output.
void start_program(platform::Platform& system = platform::posix_platform());

// --- Input --------------------------------------------------------------------------------------

struct ScannedToken {
  std::span<const std::uint8_t> text;
  // The token filled its buffer and the next byte of the stream still belonged to it.
  bool too_long;
};

// Collects one token of bytes above 0x20 into `token`, skipping blanks and line ends before it.
// A 0x1A byte, once reached, is never passed.
ScannedToken scan_token(ConsoleInput& stream, std::span<std::uint8_t> token);

// Whether a conversion succeeded: the integer reader says so in a member, the real reader in a
// function of its result.
template <class Converted>
constexpr bool conversion_succeeded(const Converted& converted) {
  if constexpr (requires { converted.ok(); }) {
    return converted.ok();
  } else {
    return converted.ok;
  }
}

// Reads one token of at most `Limit` bytes and converts it with `convert`, whose result has a
// `value`, a `left` and success as conversion_succeeded tells it. The numeral must fill the whole
// token; otherwise the token is malformed, INVALID_NUMERIC_FORMAT is left pending, and the result
// is a zero value, as it is for no token.
template <std::size_t Limit, class Convert>
auto read_number(ConsoleInput& stream, Convert convert) {
  std::array<std::uint8_t, Limit> buffer;
  const ScannedToken token = scan_token(stream, buffer);
  using Value = decltype(convert(token.text).value);
  if (token.text.empty()) return Value{};
  const auto converted = convert(token.text);
  if (conversion_succeeded(converted) && converted.left == 0 && !token.too_long) {
    return converted.value;
  }
  pending_io_error = INVALID_NUMERIC_FORMAT;
  return Value{};
}

std::int32_t read_integer(ConsoleInput& stream);
void skip_line(ConsoleInput& stream);

// --- Output -------------------------------------------------------------------------------------

// The decimal digits of a 32-bit value, with "-" for a negative one: at most 11 characters.
struct IntegerText {
  std::array<std::uint8_t, 11> bytes;
  std::size_t length;
  [[nodiscard]] std::span<const std::uint8_t> text() const { return {bytes.data(), length}; }
};
[[nodiscard]] IntegerText format_integer(std::int32_t value);

void write_integer(ConsoleOutput& stream, std::int32_t value, std::int16_t width);
void write_bytes(ConsoleOutput& stream, std::span<const std::uint8_t> bytes);
void write_spaces(ConsoleOutput& stream, std::size_t count);
void end_line(ConsoleOutput& stream);
// Passes the waiting bytes on; 0, or the code of the failed pass-on.
[[nodiscard]] std::uint16_t flush_output(ConsoleOutput& stream);

// --- Termination --------------------------------------------------------------------------------

inline constexpr std::size_t MESSAGE_LENGTH = 33;
// "Runtime error CCC at SSSS:OOOO." and CR LF, for the low 8 bits of the code.
[[nodiscard]] std::array<std::uint8_t, MESSAGE_LENGTH> format_message(std::uint16_t code,
                                                                      FailureSite site);

void check_io(FailureSite site);
[[noreturn]] void run_error(std::uint16_t code, FailureSite site);
// An orderly end. `output_site` is the statement whose output may still wait in the buffer: if
// passing it on fails, the run ends as a run-time error at that statement instead of reporting
// success.
[[noreturn]] void halt_program(std::uint16_t code, FailureSite output_site);
[[noreturn]] void terminate_program(std::uint16_t code, FailureSite site,
                                    FailureSite output_site = NO_SITE);

}  // namespace console
