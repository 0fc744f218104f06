#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

// Thrown by ScriptedPlatform::exit_process, so that a test can watch a whole run end.
struct ProcessExit {
  int status;
};

// A platform whose reads deliver scripted chunks and whose writes are recorded.
class ScriptedPlatform final : public platform::Platform {
 public:
  // What one read delivers: bytes, or a failure, or the interrupt key.
  struct Read {
    std::string bytes;
    platform::ErrorNumber error = 0;
    bool interrupt = false;
  };
  // How one write is answered: accepted up to `accept` bytes, or a failure, or the interrupt key.
  struct Write {
    std::size_t accept = SIZE_MAX;
    platform::ErrorNumber error = 0;
    bool interrupt = false;
  };

  // Reads past the script deliver nothing: the end of the data.
  std::deque<Read> reads;
  // Writes past the script are accepted whole.
  std::deque<Write> writes;
  bool device = false;
  // Whether standard error is a terminal.
  bool error_terminal = false;
  // The interrupt key was pressed between operations, where nothing could act on it yet.
  bool interrupt_pressed = false;
  // Called at the start of every read, to look at the caller's state while it waits for input.
  std::function<void()> before_read;

  // What the program did.
  std::vector<std::size_t> read_capacities;
  std::vector<std::string> buffered_writes;  // one entry per write_output call
  std::string direct;                        // the bytes of write_byte_direct
  std::string error_output;                  // what reached standard error
  bool installed = false;
  bool restored = false;
  bool held = false;

  // Splits `text` into reads of `chunk` bytes each.
  void script_input(std::string_view text, std::size_t chunk = 128);

  // Everything that reached standard output, in order.
  [[nodiscard]] std::string output() const;

  platform::IoResult read_input(std::uint8_t* buffer, std::size_t capacity) override;
  platform::IoResult write_output(const std::uint8_t* bytes, std::size_t count) override;
  bool output_is_device() override { return device; }
  void write_byte_direct(std::uint8_t byte) override;
  bool error_is_terminal() override { return error_terminal; }
  void write_error(const std::uint8_t* bytes, std::size_t count) override {
    error_output.append(reinterpret_cast<const char*>(bytes), count);
  }
  void install_responses(platform::FaultResponse) override { installed = true; }
  bool hold_interrupts() override {
    held = true;
    return interrupt_pressed;
  }
  void restore_responses() override { restored = true; }

 protected:
  void end_process(int status) override { throw ProcessExit{status}; }

 private:
  // Buffered and direct output interleaved, in the order they happened.
  std::string all_output_;
};

// Runs `body` (which must end the run) and returns the exit status it ended with.
int exit_status_of(const std::function<void()>& body);

}  // namespace testing_support
