#include "console/console.h"
#include "console_state.h"

namespace console {

namespace {

// The console of the run, for the response to a divide fault alone: the platform calls it from a
// signal handler, which takes no arguments, so it cannot be handed the console as every other
// operation is. Set when start-up makes the console, which never moves.
Console* running_console = nullptr;

// For a person at the terminal whose input has lines ended by LF alone, the commonest mistake:
// such a file reads as one line, and its run ends in a run-time error that does not say why. Only
// where such an LF made text part of a line it did not end: an LF at the end of the input, or
// after the last text, changed nothing.
constexpr char LINE_END_HINT[] =
    "hint: lines end in CR LF here, not LF alone; convert a file: sed 's/$/\\r/' FILE\n";

constexpr std::uint8_t hex_digit(unsigned value) {
  return static_cast<std::uint8_t>(value < 10 ? '0' + value : 'A' + (value - 10));
}

template <std::size_t N>
constexpr std::uint8_t* put_text(std::uint8_t* out, const char (&text)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) *out++ = static_cast<std::uint8_t>(text[i]);
  return out;
}

constexpr std::uint8_t* put_hex4(std::uint8_t* out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    *out++ = hex_digit(static_cast<unsigned>(value) >> shift & 0xFu);
  }
  return out;
}

}  // namespace

namespace detail {

void act_on(Console& console, platform::IoStatus status) {
  if (status == platform::IoStatus::interrupted) {
    terminate_program(console, INTERRUPT_KEY, NO_SITE);
  }
}

}  // namespace detail

Console::Console(platform::Platform& bound)
    : input{}, output{}, pending_io_error(0), system(bound) {
  running_console = this;
  system.install_responses(
      [] { run_error(*running_console, DIVISION_BY_ZERO, DIVIDE_FAULT_SITE); });
  input.mode = StreamMode::input;
  output.mode = StreamMode::output;
  output.is_device = system.output_is_device();
}

Console start_program(platform::Platform& system) {
  return Console(system);
}

std::array<std::uint8_t, MESSAGE_LENGTH> format_message(std::uint16_t code, FailureSite site) {
  std::array<std::uint8_t, MESSAGE_LENGTH> message{};
  std::uint8_t* out = put_text(message.data(), "Runtime error ");
  const unsigned status = code % 256u;
  *out++ = static_cast<std::uint8_t>('0' + status / 100);
  *out++ = static_cast<std::uint8_t>('0' + status / 10 % 10);
  *out++ = static_cast<std::uint8_t>('0' + status % 10);
  out = put_text(out, " at ");
  out = put_hex4(out, site.segment);
  out = put_text(out, ":");
  out = put_hex4(out, site.offset);
  put_text(out, ".\r\n");
  return message;
}

void check_io(Console& console, FailureSite site) {
  if (console.pending_io_error != 0) run_error(console, console.pending_io_error, site);
}

void run_error(Console& console, std::uint16_t code, FailureSite site) {
  terminate_program(console, code, site);
}

void halt_program(Console& console, std::uint16_t code, FailureSite output_site) {
  terminate_program(console, code, NO_SITE, output_site);
}

void terminate_program(Console& console, std::uint16_t code, FailureSite site,
                       FailureSite output_site) {
  platform::Platform& system = console.system;
  // Termination runs to its end: an interrupt key now would lose the output still waiting. A key
  // pressed before, where no operation could act on it (while the table was filled, say), ends the
  // run here as it would have ended the next read or write.
  if (system.hold_interrupts()) {
    code = INTERRUPT_KEY;
    site = NO_SITE;
  }
  std::uint16_t exit_code = code;
  FailureSite recorded_site = site;
  const bool unix_lines = read_text_after_lone_line_feed(console.input);

  console.input.mode = StreamMode::closed;
  console.input.buffer_pos = 0;
  console.input.buffer_end = 0;

  if (const std::uint16_t failure = flush_output(console); failure != 0) {
    console.pending_io_error = failure;
    // An orderly end whose result never arrived is no success: it becomes the error of the
    // statement that wrote the result.
    if (exit_code == 0 && output_site != NO_SITE) {
      exit_code = failure;
      recorded_site = output_site;
    }
  }
  console.output.mode = StreamMode::closed;

  system.restore_responses();

  if (recorded_site != NO_SITE) {
    for (const std::uint8_t byte : format_message(exit_code, recorded_site)) {
      system.write_byte_direct(byte);
    }
    if (unix_lines && system.error_is_terminal()) {
      system.write_error(reinterpret_cast<const std::uint8_t*>(LINE_END_HINT),
                         sizeof LINE_END_HINT - 1);
    }
  }
  system.exit_process(exit_code % 256);
}

}  // namespace console
