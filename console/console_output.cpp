#include <algorithm>
#include <cassert>

#include "console/console.h"
#include "console_state.h"

namespace console {
namespace {

constexpr std::uint8_t SPACE = 0x20;
constexpr std::array<std::uint8_t, 2> LINE_END{0x0D, 0x0A};

// Puts `count` bytes into the buffer, `fill(destination, first, n)` providing them, and passes
// the buffer on each time it fills. A failed pass-on is recorded, and the remaining bytes still go
// into the emptied buffer.
template <class Fill>
void put_bytes(Console& console, std::size_t count, Fill fill) {
  ConsoleOutput& stream = console.output;
  if (console.pending_io_error != 0) return;
  if (stream.mode != StreamMode::output) {
    console.pending_io_error = NOT_OPEN_FOR_OUTPUT;
    return;
  }
  std::size_t placed = 0;
  while (placed < count) {
    const std::size_t n = std::min(count - placed, TEXT_BUFFER_SIZE - stream.buffer_count);
    fill(stream.buffer.data() + stream.buffer_count, placed, n);
    stream.buffer_count += n;
    placed += n;
    if (stream.buffer_count == TEXT_BUFFER_SIZE) {
      if (const std::uint16_t code = flush_output(console); code != 0) {
        console.pending_io_error = code;
      }
    }
  }
}

}  // namespace

IntegerText format_integer(std::int32_t value) {
  // The magnitude is taken in unsigned arithmetic, so -2^31 needs no special case.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::array<std::uint8_t, 10> reversed{};
  std::size_t digits = 0;
  do {
    reversed[digits++] = static_cast<std::uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  IntegerText text{};
  if (value < 0) text.bytes[text.length++] = '-';
  while (digits > 0) text.bytes[text.length++] = reversed[--digits];
  return text;
}

void write_bytes(Console& console, std::span<const std::uint8_t> bytes) {
  put_bytes(console, bytes.size(),
            [bytes](std::uint8_t* destination, std::size_t first, std::size_t n) {
              std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(first), n, destination);
            });
}

void write_spaces(Console& console, std::size_t count) {
  put_bytes(console, count, [](std::uint8_t* destination, std::size_t, std::size_t n) {
    std::fill_n(destination, n, SPACE);
  });
}

void write_integer(Console& console, std::int32_t value, std::int16_t width) {
  const IntegerText text = format_integer(value);
  const int padding = width - static_cast<int>(text.length);
  if (padding > 0) write_spaces(console, static_cast<std::size_t>(padding));
  write_bytes(console, text.text());
}

void end_line(Console& console) {
  const bool could_write =
      console.pending_io_error == 0 && console.output.mode == StreamMode::output;
  write_bytes(console, LINE_END);
  if (could_write && console.output.is_device) {
    if (const std::uint16_t code = flush_output(console); code != 0) {
      console.pending_io_error = code;
    }
  }
}

std::uint16_t flush_output(Console& console) {
  ConsoleOutput& stream = console.output;
  // Bytes whose write fails are not kept for another try.
  const std::size_t count = stream.buffer_count;
  stream.buffer_count = 0;
  const platform::IoResult result = console.system.write_output(stream.buffer.data(), count);
  detail::act_on(console, result.status);
  if (result.status == platform::IoStatus::failed) return result.error;
  // A terminal may legitimately take fewer bytes than offered; a file or pipe may not.
  if (!stream.is_device && result.count < count) return SHORT_WRITE;
  return 0;
}

}  // namespace console
