/*
 * Wraps POSIX descriptor calls so that errno comes back inside the result instead of being left
 * for the caller to fetch. Reading and writing loop around try_again, which decides from errno
 * whether a failed call is repeated. The only lasting state is the process-wide signal setting,
 * which must be made before the writes it is to cover.
 */
#include "platform/descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// After a failed call: true when it should be made again. EINTR comes from a signal that has
// been handled; EAGAIN from a descriptor inherited in non-blocking mode, which is waited on.
bool try_again(int descriptor, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd waiting{descriptor, events, 0};
  // Poll's outcome is not examined: the repeated read or write reports whatever is wrong.
  while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

OpenResult open_read_only(const char* path) noexcept {
  for (;;) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) return {descriptor, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

void close_descriptor(int descriptor) noexcept {
  ::close(descriptor);
}

TransferResult read_some(int descriptor, std::uint8_t* buffer, std::size_t capacity) noexcept {
  for (;;) {
    const ssize_t n = ::read(descriptor, buffer, capacity);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    // When try_again returns false it has made no system call, so errno is still the one read set.
    if (!try_again(descriptor, POLLIN)) return {0, errno};
  }
}

TransferResult write_all(int descriptor, const std::uint8_t* bytes, std::size_t count) noexcept {
  std::size_t written = 0;
  while (written < count) {
    // After a short write the rest follows: with 4 of 10 bytes taken, the next call offers 6 from
    // offset 4.
    const ssize_t n = ::write(descriptor, bytes + written, count - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      // A zero return sets no errno, and repeating it could loop forever.
      return {written, ENOSPC};
    } else if (!try_again(descriptor, POLLOUT)) {
      return {written, errno};
    }
  }
  return {written, 0};
}

bool is_terminal(int descriptor) noexcept {
  return ::isatty(descriptor) != 0;
}

std::int64_t regular_file_size(int descriptor) noexcept {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

const char* error_text(int error) noexcept {
  return ::strerror(error);
}

void keep_write_failures_as_errors() noexcept {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace platform
