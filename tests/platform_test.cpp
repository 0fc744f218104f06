#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"

namespace {

TEST(Platform, ErrorNumbersOfRefusedReadsAndWrites) {
  const std::vector<std::pair<int, platform::ErrorNumber>> table = {
      {EBADF, 6},   {EACCES, 5},  {EPERM, 5}, {EISDIR, 5},  {ENOSPC, 101}, {EDQUOT, 101},
      {EFBIG, 101}, {EPIPE, 101}, {EIO, 162}, {ENXIO, 162}, {EINVAL, 162},
  };
  for (const auto& [errno_value, number] : table) {
    EXPECT_EQ(platform::error_number(errno_value), number) << "errno " << errno_value;
  }
}

// Puts a descriptor in place of this process's standard input or output for as long as it lives:
// the POSIX platform works on descriptors 0 and 1 only.
class StandardStreamAs {
 public:
  StandardStreamAs(int standard, int fd) : standard_(standard), saved_(::dup(standard)) {
    std::fflush(stdout);  // what the test framework wrote so far goes where it belongs
    ::dup2(fd, standard_);
  }
  ~StandardStreamAs() {
    ::dup2(saved_, standard_);
    ::close(saved_);
  }
  StandardStreamAs(const StandardStreamAs&) = delete;
  StandardStreamAs& operator=(const StandardStreamAs&) = delete;

 private:
  int standard_;
  int saved_;
};

struct Terminal {
  int master = -1;
  int child = -1;
  Terminal() {
    if (::openpty(&master, &child, nullptr, nullptr, nullptr) == 0) {
      testing_support::configure_terminal(child);
    }
  }
  ~Terminal() {
    ::close(master);
    ::close(child);
  }
};

TEST(PosixPlatform, OutputIsADeviceForATerminalAndTheNullDevice) {
  const Terminal terminal;
  ASSERT_GE(terminal.child, 0);
  const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::FILE* file = std::tmpfile();
  int pipe_ends[2] = {-1, -1};
  ASSERT_GE(null_device, 0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(::pipe(pipe_ends), 0);

  struct Row {
    const char* name;
    int fd;
    bool device;
  };
  for (const auto& [name, fd, device] :
       {Row{"terminal", terminal.child, true}, Row{"/dev/null", null_device, true},
        Row{"file", ::fileno(file), false}, Row{"pipe", pipe_ends[1], false}}) {
    bool answer = !device;
    {
      const StandardStreamAs output(1, fd);
      answer = platform::posix_platform().output_is_device();
    }
    EXPECT_EQ(answer, device) << name;
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  std::fclose(file);
  ::close(null_device);
}

// A typed line longer than the read's capacity arrives in pieces; each leaves room for the CR that
// turns the line's LF into CR LF, so that no read ever delivers more than it was asked for and the
// line end arrives whole. A read of one byte gets the CR, and the LF with the next read.
TEST(PosixPlatform, TerminalReadsNeverDeliverMoreThanTheirCapacity) {
  const Terminal terminal;
  ASSERT_GE(terminal.child, 0);
  const StandardStreamAs input(0, terminal.child);
  constexpr std::uint8_t UNTOUCHED = 0xEE;
  for (std::size_t capacity = 1; capacity <= 5; ++capacity) {
    for (std::size_t length = 0; length <= 2 * capacity + 1; ++length) {
      SCOPED_TRACE(testing::Message() << length << " bytes typed, capacity " << capacity);
      const std::string typed(length, 'k');
      ASSERT_EQ(::write(terminal.master, (typed + "\r").data(), length + 1),
                static_cast<ssize_t>(length + 1));
      // A terminal lets a line be read only once all of it is in: only its first read may wait.
      pollfd ready{0, POLLIN, 0};
      ASSERT_EQ(::poll(&ready, 1, 5000), 1) << "the typed line did not arrive";
      std::string delivered;
      while (delivered.size() < length + 2) {
        std::array<std::uint8_t, 16> buffer;
        buffer.fill(UNTOUCHED);
        const platform::IoResult read =
            platform::posix_platform().read_input(buffer.data(), capacity);
        ASSERT_EQ(read.status, platform::IoStatus::done);
        ASSERT_GT(read.count, 0u);
        ASSERT_LE(read.count, capacity);
        ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity),
                                buffer.end(), [](std::uint8_t byte) { return byte == UNTOUCHED; }))
            << "written past the capacity";
        delivered.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
        // Only a read of one byte may split the line end; any other has room for CR LF.
        if (capacity > 1) {
          ASSERT_NE(delivered.back(), '\r') << "the line end was split";
        }
      }
      EXPECT_EQ(delivered, typed + "\r\n");
    }
  }
}

// Runs `body` in a child process, whose exit status it returns; -1 when the child had to be
// killed at the deadline, or died of a signal. The POSIX platform is one object per process, whose
// state (the signal responses, what it learnt of standard input) a test must not leave behind.
int status_in_child(const std::function<int()>& body) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  for (int waited = 0; waited < 5000; ++waited) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

// Standard error that refuses every write: the line is given up, not retried for ever.
TEST(PosixPlatform, ErrorLineToAFullStandardErrorIsGivenUp) {
  EXPECT_EQ(status_in_child([] {
              const int full = ::open("/dev/full", O_WRONLY);
              if (full < 0 || ::dup2(full, 2) < 0) return 2;
              const std::string line = "hint: a line that cannot be written\n";
              platform::posix_platform().write_error(
                  reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
              return 0;
            }),
            0);
}

// The interrupt key stops the next operation once the responses are in place; once termination
// holds it, the operations go on, and the key pressed before is reported there instead.
TEST(PosixPlatform, InterruptKeyStopsOperationsUntilItIsHeld) {
  EXPECT_EQ(status_in_child([] {
              int ends[2];
              if (::pipe(ends) != 0 || ::dup2(ends[1], 1) < 0 || ::dup2(ends[0], 0) < 0) return 2;
              platform::Platform& system = platform::posix_platform();
              system.install_responses([] { ::_exit(3); });
              ::raise(SIGINT);
              std::uint8_t byte = '5';
              if (system.write_output(&byte, 1).status != platform::IoStatus::interrupted) return 4;
              if (system.read_input(&byte, 1).status != platform::IoStatus::interrupted) return 5;
              if (!system.hold_interrupts()) return 6;
              ::raise(SIGINT);
              const platform::IoResult written = system.write_output(&byte, 1);
              if (written.status != platform::IoStatus::done || written.count != 1) return 7;
              system.restore_responses();
              return 0;
            }),
            0);
}

}  // namespace
