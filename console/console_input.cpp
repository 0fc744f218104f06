#include <cassert>
#include <cstring>

#include "console/console.h"
#include "console_state.h"
#include "numerals/numerals.h"

namespace console {
namespace {

constexpr std::uint8_t END_OF_DATA = 0x1A;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t SPACE = 0x20;

constexpr bool is_token_byte(std::uint8_t byte) {
  return byte > SPACE;
}
constexpr bool is_blank(std::uint8_t byte) {
  return byte <= SPACE && byte != END_OF_DATA;
}

bool buffer_empty(const ConsoleInput& stream) {
  return stream.buffer_pos == stream.buffer_end;
}

// Whether the bytes hold an LF that ended no line. Most input has none, so this is the only look
// it gets: the loop has no early exit, no branch on the data and a byte-wide result, so that the
// compiler vectorises it, a few instructions per 16 bytes even where every other byte is an LF.
bool holds_lone_line_feed(const std::uint8_t* bytes, std::size_t end, bool after_cr) {
  if (end == 0) return false;
  std::uint8_t lone = bytes[0] == LF && !after_cr;
  for (std::size_t i = 1; i < end; ++i) {
    lone |= static_cast<std::uint8_t>((bytes[i] == LF) & (bytes[i - 1] != CR));
  }
  return lone != 0;
}

// Looks, among the bytes a read delivered up to a 0x1A that ends the input, for the first byte of
// text after an LF that ended no line and before the next CR. Only a run that fails needs the
// answer, and once a byte is found no later read is looked at: the buffer is refilled only once
// that byte has been consumed.
void locate_unix_text(ConsoleInput& stream, std::size_t count) {
  const std::uint8_t* const bytes = stream.buffer.data();
  const void* data_end = std::memchr(bytes, END_OF_DATA, count);
  const std::size_t end =
      data_end != nullptr
          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(data_end) - bytes)
          : count;
  if (end == 0) return;
  bool open = stream.lone_line_feed_open;
  bool after_cr = stream.ended_in_cr;
  stream.ended_in_cr = bytes[end - 1] == CR;
  if (!open && !holds_lone_line_feed(bytes, end, after_cr)) return;
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte == CR) {
      open = false;
    } else if (byte == LF) {
      open = open || !after_cr;
    } else if (open && is_token_byte(byte)) {
      stream.unix_text_end = i + 1;
      return;
    }
    after_cr = byte == CR;
  }
  stream.lone_line_feed_open = open;
}

// One read into the empty buffer; true when it delivered bytes. A failure leaves its code pending
// and the buffer empty, so no later operation reads again.
bool refill_input(Console& console) {
  ConsoleInput& stream = console.input;
  assert(buffer_empty(stream));
  // The buffer runs empty before a refill, so text found in it has been consumed.
  if (stream.unix_text_end != 0) stream.unix_text_read = true;
  stream.unix_text_end = 0;
  const platform::IoResult result =
      console.system.read_input(stream.buffer.data(), TEXT_BUFFER_SIZE);
  detail::act_on(console, result.status);
  stream.buffer_pos = 0;
  stream.buffer_end = 0;
  if (result.status == platform::IoStatus::failed) {
    console.pending_io_error = result.error;
    return false;
  }
  assert(result.count <= TEXT_BUFFER_SIZE);
  stream.buffer_end = result.count;
  if (!stream.unix_text_read) locate_unix_text(stream, result.count);
  return result.count > 0;
}

// Runs a scan over the buffered bytes, refilling only when the buffer is empty and the scan
// still needs a byte. A scan keeps its state between refills, so the outcome does not depend on
// how the input was split across reads. `Scan::run` returns true when it has finished; false
// means it consumed the whole buffer.
template <class Scan>
void scan_input(Console& console, Scan& scan) {
  ConsoleInput& stream = console.input;
  assert(stream.buffer_pos <= stream.buffer_end && stream.buffer_end <= TEXT_BUFFER_SIZE);
  if (console.pending_io_error != 0) return;
  if (stream.mode != StreamMode::input) {
    console.pending_io_error = NOT_OPEN_FOR_INPUT;
    return;
  }
  if (buffer_empty(stream) && !refill_input(console)) return;
  while (!scan.run(stream)) {
    assert(buffer_empty(stream));
    if (!refill_input(console)) return;
  }
  assert(stream.buffer_pos <= stream.buffer_end);
}

class TokenScan {
 public:
  explicit TokenScan(std::span<std::uint8_t> token) : token_(token) {}

  bool run(ConsoleInput& stream) {
    const std::uint8_t* bytes = stream.buffer.data();
    std::size_t pos = stream.buffer_pos;
    const std::size_t end = stream.buffer_end;
    if (state_ == State::skipping) {
      while (pos < end && is_blank(bytes[pos])) ++pos;
      if (pos == end || bytes[pos] == END_OF_DATA) return stop(stream, pos, pos < end);
      state_ = State::collecting;
    }
    if (state_ == State::collecting) {
      while (pos < end && is_token_byte(bytes[pos])) {
        token_[length_++] = bytes[pos++];
        if (length_ == token_.size()) {
          state_ = State::at_limit;
          break;
        }
      }
      if (state_ == State::collecting) return stop(stream, pos, pos < end);
    }
    // A full token is complete only if the byte after it ends it; that byte may need a read.
    if (pos == end) return stop(stream, pos, false);
    too_long_ = is_token_byte(bytes[pos]);
    return stop(stream, pos, true);
  }

  [[nodiscard]] ScannedToken result() const { return {token_.first(length_), too_long_}; }

 private:
  enum class State : std::uint8_t { skipping, collecting, at_limit };

  static bool stop(ConsoleInput& stream, std::size_t pos, bool finished) {
    stream.buffer_pos = pos;
    return finished;
  }

  std::span<std::uint8_t> token_;
  std::size_t length_ = 0;
  State state_ = State::skipping;
  bool too_long_ = false;
};

class LineSkip {
 public:
  bool run(ConsoleInput& stream) {
    const std::uint8_t* bytes = stream.buffer.data();
    std::size_t pos = stream.buffer_pos;
    const std::size_t end = stream.buffer_end;
    if (!after_cr_) {
      while (pos < end && !after_cr_) {
        const std::uint8_t byte = bytes[pos];
        if (byte == END_OF_DATA) {
          stream.buffer_pos = pos;
          return true;
        }
        ++pos;
        after_cr_ = byte == CR;
      }
      if (!after_cr_) {
        stream.buffer_pos = pos;
        return false;
      }
    }
    // The LF of a CR LF pair may come with the next read; a CR alone still ends the line.
    if (pos == end) {
      stream.buffer_pos = pos;
      return false;
    }
    if (bytes[pos] == LF) ++pos;
    stream.buffer_pos = pos;
    return true;
  }

 private:
  bool after_cr_ = false;
};

}  // namespace

ScannedToken scan_token(Console& console, std::span<std::uint8_t> token) {
  assert(!token.empty());
  TokenScan scan(token);
  scan_input(console, scan);
  return scan.result();
}

std::int32_t read_integer(Console& console) {
  return read_number<INTEGER_TOKEN_LIMIT>(console, numerals::parse_integer);
}

bool read_text_after_lone_line_feed(const ConsoleInput& stream) {
  return stream.unix_text_read ||
         (stream.unix_text_end != 0 && stream.buffer_pos >= stream.unix_text_end);
}

void skip_line(Console& console) {
  LineSkip scan;
  scan_input(console, scan);
}

}  // namespace console
