#pragma once

#include <cstddef>
#include <cstdint>

// The services the programs need from the operating system, behind one narrow interface so that
// tests can script what reads deliver and what writes accept, while the programs use POSIX.
namespace platform {

// A platform error number: never 0. The numbering is the programs' own (see error_number below),
// so that the same failure gives the same run-time error code on every system.
using ErrorNumber = std::uint16_t;

enum class IoStatus : std::uint8_t {
  done,         // `count` bytes were transferred; a read of 0 bytes is the end of the data
  failed,       // nothing more was transferred; `error` says why
  interrupted,  // the interrupt key was pressed during or before the operation
};

struct IoResult {
  IoStatus status;
  std::size_t count;
  ErrorNumber error;
};

// What the system does when the platform reports a divide fault. It must not return.
using FaultResponse = void (*)();

class Platform {
 public:
  // Reads at most `capacity` bytes of standard input. From an interactive terminal it delivers
  // one typed line, ended by CR LF (a read of one byte gets the CR, and the next one the LF).
  virtual IoResult read_input(std::uint8_t* buffer, std::size_t capacity) = 0;

  // Writes `count` bytes to standard output; a count below `count` is a short write.
  virtual IoResult write_output(const std::uint8_t* bytes, std::size_t count) = 0;

  // Whether standard output is a character device (a terminal, /dev/null, /dev/full...).
  virtual bool output_is_device() = 0;

  // Writes one byte to standard output without any buffering; failures are ignored.
  virtual void write_byte_direct(std::uint8_t byte) = 0;

  // Whether standard error is a terminal, where a person reads what goes there.
  virtual bool error_is_terminal() = 0;

  // Writes `count` bytes to standard error in as few writes as it takes; failures are ignored,
  // since nothing could report them.
  virtual void write_error(const std::uint8_t* bytes, std::size_t count) = 0;

  // Puts the system's responses to the interrupt key and to a divide fault in place of the
  // platform's own, and saves those for restore_responses.
  virtual void install_responses(FaultResponse on_divide_fault) = 0;

  // From here on the interrupt key no longer stops an operation: termination runs to its end.
  // True when the key was pressed before and no operation has acted on it yet.
  virtual bool hold_interrupts() = 0;

  // Puts back the responses saved by install_responses.
  virtual void restore_responses() = 0;

  // Ends the process with the given status.
  [[noreturn]] void exit_process(int status) {
    end_process(status);
    __builtin_trap();  // an implementation that comes back has broken its contract
  }

 protected:
  constexpr Platform() = default;
  ~Platform() = default;

  // Must not return (it may throw, where a test stands in for the process).
  virtual void end_process(int status) = 0;
};

// Maps an errno value onto the programs' error numbers: 6 invalid handle, 5 access denied,
// 101 the output could not be written in full, 162 general failure for everything else.
[[nodiscard]] ErrorNumber error_number(int errno_value);

// The process's own standard input and output.
[[nodiscard]] Platform& posix_platform();

}  // namespace platform
