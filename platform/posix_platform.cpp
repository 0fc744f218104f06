#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

ErrorNumber error_number(int errno_value) {
  switch (errno_value) {
    case EBADF:
      return 6;  // invalid handle: the process was started with the descriptor closed
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;  // access denied
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return 101;  // the output could not be written in full
    default:
      return 162;  // general failure, the device error that EIO and everything else stand for
  }
}

namespace {

constexpr int INPUT = 0;
constexpr int OUTPUT = 1;
constexpr int ERROR_OUTPUT = 2;

// Set by the interrupt handler; acted on by the operation it interrupted or by the next one.
volatile sig_atomic_t interrupt_pending = 0;
FaultResponse divide_fault_response = nullptr;

extern "C" void on_interrupt(int) {
  interrupt_pending = 1;
}
extern "C" void on_divide_fault(int) {
  divide_fault_response();
}

class PosixPlatform final : public Platform {
 public:
  constexpr PosixPlatform() = default;

  IoResult read_input(std::uint8_t* buffer, std::size_t capacity) override {
    if (interrupted()) return {IoStatus::interrupted, 0, 0};
    if (lf_owed_ && capacity > 0) {
      lf_owed_ = false;
      buffer[0] = '\n';
      return {IoStatus::done, 1, 0};
    }
    // A file or pipe that has ended keeps answering 0; a terminal would wait for more after
    // Ctrl-D, so its end of the data is remembered here.
    if (input_ended_) return {IoStatus::done, 0, 0};
    // A terminal ends a typed line with LF alone; the line must arrive ended by CR LF, so one
    // byte of room is kept for the CR.
    const bool terminal = input_is_terminal();
    const std::size_t room = terminal && capacity > 1 ? capacity - 1 : capacity;
    for (;;) {
      const ssize_t n = ::read(INPUT, buffer, room);
      if (n >= 0) {
        auto count = static_cast<std::size_t>(n);
        input_ended_ = terminal && count == 0;
        if (terminal && count > 0 && buffer[count - 1] == '\n') {
          buffer[count - 1] = '\r';
          // A read of one byte has no room for the LF: it comes with the next read, as the LF of
          // a CR that ends a read does.
          if (count < capacity) {
            buffer[count++] = '\n';
          } else {
            lf_owed_ = true;
          }
        }
        return {IoStatus::done, count, 0};
      }
      if (const auto result = retry_or_fail(INPUT, POLLIN)) return *result;
    }
  }

  IoResult write_output(const std::uint8_t* bytes, std::size_t count) override {
    if (interrupted()) return {IoStatus::interrupted, 0, 0};
    for (;;) {
      const ssize_t n = ::write(OUTPUT, bytes, count);
      if (n >= 0) return {IoStatus::done, static_cast<std::size_t>(n), 0};
      if (const auto result = retry_or_fail(OUTPUT, POLLOUT)) return *result;
    }
  }

  bool output_is_device() override {
    struct stat status {};
    return ::fstat(OUTPUT, &status) == 0 && S_ISCHR(status.st_mode);
  }

  void write_byte_direct(std::uint8_t byte) override {
    while (::write(OUTPUT, &byte, 1) < 0 && errno == EINTR) {
    }
  }

  bool error_is_terminal() override { return ::isatty(ERROR_OUTPUT) != 0; }

  void write_error(const std::uint8_t* bytes, std::size_t count) override {
    while (count > 0) {
      const ssize_t n = ::write(ERROR_OUTPUT, bytes, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes += n;
      count -= static_cast<std::size_t>(n);
    }
  }

  void install_responses(FaultResponse on_fault) override {
    divide_fault_response = on_fault;
    interrupt_pending = 0;
    held_ = false;
    // Without SA_RESTART a blocked read or write returns EINTR, so the key is seen at once.
    install(SIGINT, on_interrupt, &saved_interrupt_);
    install(SIGFPE, on_divide_fault, &saved_divide_fault_);
    // Writing to a pipe without a reader, or past a file size limit, must come back as an error
    // number rather than kill the process; these stay ignored until the process exits.
    install(SIGPIPE, SIG_IGN, nullptr);
    install(SIGXFSZ, SIG_IGN, nullptr);
  }

  bool hold_interrupts() override {
    const bool pressed = interrupted();
    held_ = true;
    return pressed;
  }

  void restore_responses() override {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGFPE, &saved_divide_fault_, nullptr);
  }

  void end_process(int status) override { ::_exit(status); }

 private:
  bool interrupted() const { return interrupt_pending != 0 && !held_; }

  bool input_is_terminal() {
    if (terminal_ == Tristate::unknown) {
      terminal_ = ::isatty(INPUT) ? Tristate::yes : Tristate::no;
    }
    return terminal_ == Tristate::yes;
  }

  // After a failed read or write: nothing when the call should be made again (another signal,
  // or a non-blocking descriptor that is now ready), otherwise the result to report.
  struct MaybeResult {
    bool has;
    IoResult value;
    explicit operator bool() const { return has; }
    const IoResult& operator*() const { return value; }
  };

  MaybeResult retry_or_fail(int fd, short events) const {
    const int error = errno;
    if (error == EINTR) {
      if (interrupted()) return {true, {IoStatus::interrupted, 0, 0}};
      return {false, {}};
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A descriptor inherited in non-blocking mode: wait until it is ready instead of failing.
      pollfd waiting{fd, events, 0};
      if (::poll(&waiting, 1, -1) < 0 && errno == EINTR && interrupted()) {
        return {true, {IoStatus::interrupted, 0, 0}};
      }
      return {false, {}};
    }
    return {true, {IoStatus::failed, 0, error_number(error)}};
  }

  static void install(int signal_number, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(signal_number, &action, saved);
  }

  enum class Tristate : std::uint8_t { unknown, yes, no };

  struct sigaction saved_interrupt_ {};
  struct sigaction saved_divide_fault_ {};
  Tristate terminal_ = Tristate::unknown;
  bool input_ended_ = false;
  bool lf_owed_ = false;
  bool held_ = false;
};

constinit PosixPlatform instance;

}  // namespace

Platform& posix_platform() {
  return instance;
}

}  // namespace platform
