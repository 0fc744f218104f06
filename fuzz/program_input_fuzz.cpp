// Whole runs of both programs over a scripted platform. The fuzzer chooses the program, the input
// bytes, how the reads split them, and optionally a read that fails. Every run must end in a
// defined result, the same one for every split when no read fails; the input buffer's positions
// stay within it at every read, and the token scan never collects more than its limit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "programs/drivers.h"
#include "scripted_platform.h"

namespace {

using testing_support::ScriptedPlatform;

struct Control {
  bool real_program;
  bool device_output;
  bool fail_a_read;
  std::size_t failing_read;
  platform::ErrorNumber error;
  std::uint32_t split_seed;
};

constexpr std::size_t CONTROL_BYTES = 4;
constexpr platform::ErrorNumber ERRORS[] = {5, 6, 101, 152, 162};

Control control_from(const std::uint8_t* data) {
  return {(data[0] & 1) != 0,
          (data[0] & 2) != 0,
          (data[0] & 4) != 0,
          static_cast<std::size_t>(data[1] % 8),
          ERRORS[data[1] / 8 % std::size(ERRORS)],
          static_cast<std::uint32_t>(data[2] | data[3] << 8)};
}

struct Run {
  int status;
  std::string output;
};

// Chunks of 1 to 128 bytes, sizes drawn from a small generator so one seed gives one split.
void script_split(ScriptedPlatform& system, std::string_view input, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t pos = 0; pos < input.size();) {
    state = state * 1664525u + 1013904223u;
    const std::size_t size = 1 + (state >> 16) % console::TEXT_BUFFER_SIZE;
    system.reads.push_back({std::string(input.substr(pos, size))});
    pos += size;
  }
}

// The positions of the input buffer, whenever the console stops to read. A whole run keeps its
// console to itself; the console's own assertions check the positions there.
void check_buffer_positions(const console::ConsoleInput& stream) {
  if (stream.buffer_pos > stream.buffer_end || stream.buffer_end > console::TEXT_BUFFER_SIZE) {
    std::abort();
  }
}

Run run(ScriptedPlatform& system, bool real_program) {
  const int status = testing_support::exit_status_of([&] {
    if (real_program) {
      programs::run_lagterm_real(system);
    } else {
      programs::run_lagterm(system);
    }
  });
  return {status, system.output()};
}

// Every token of the input, in turns with the two readers' limits and a skip to the line's end:
// each holds only token bytes and at most its limit, and the scan ends at the end of the data.
void scan_every_token(std::string_view input, std::uint32_t split_seed) {
  ScriptedPlatform system;
  script_split(system, input, split_seed);
  console::Console io = console::start_program(system);
  system.before_read = [&io] { check_buffer_positions(io.input); };
  std::array<std::uint8_t, 64> token{};
  for (std::size_t limit = 32;; limit = 96 - limit) {
    const console::ScannedToken scanned = console::scan_token(io, std::span(token).first(limit));
    check_buffer_positions(io.input);
    if (scanned.text.size() > limit) std::abort();
    for (const std::uint8_t byte : scanned.text) {
      if (byte <= 0x20) std::abort();
    }
    if (scanned.text.empty() || io.pending_io_error != 0) return;
    if (!scanned.too_long) console::skip_line(io);
  }
}

bool is_result_line(std::string_view out) {
  if (out.size() < 3 || out.substr(out.size() - 2) != "\r\n") return false;
  std::string_view digits = out.substr(0, out.size() - 2);
  if (digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) {
    return false;
  }
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_message_for(std::string_view out, int status) {
  constexpr std::string_view HEAD = "Runtime error ";
  if (out.size() != console::MESSAGE_LENGTH || out.substr(0, HEAD.size()) != HEAD) return false;
  const int code = (out[14] - '0') * 100 + (out[15] - '0') * 10 + (out[16] - '0');
  auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (const std::size_t i : {21u, 22u, 23u, 24u, 26u, 27u, 28u, 29u}) {
    if (!is_hex(out[i])) return false;
  }
  return code == status && out.substr(17, 4) == " at " && out[25] == ':' &&
         out.substr(30) == ".\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < CONTROL_BYTES) return 0;
  const Control control = control_from(data);
  const std::string_view input(reinterpret_cast<const char*>(data) + CONTROL_BYTES,
                               size - CONTROL_BYTES);

  ScriptedPlatform chosen;
  chosen.device = control.device_output;
  script_split(chosen, input, control.split_seed);
  if (control.fail_a_read) {
    const std::size_t at = std::min(control.failing_read, chosen.reads.size());
    chosen.reads.insert(chosen.reads.begin() + static_cast<std::ptrdiff_t>(at),
                        {"", control.error});
  }
  const Run result = run(chosen, control.real_program);

  // The output is one result line with status 0, or the message of the status alone.
  const bool well_formed = result.status == 0 ? is_result_line(result.output)
                                              : is_message_for(result.output, result.status);
  if (!well_formed) std::abort();
  if (control.fail_a_read) return 0;
  scan_every_token(input, control.split_seed);

  ScriptedPlatform whole;
  whole.script_input(input, console::TEXT_BUFFER_SIZE);
  const Run reference = run(whole, control.real_program);
  if (reference.status != result.status || reference.output != result.output) std::abort();
  return 0;
}
