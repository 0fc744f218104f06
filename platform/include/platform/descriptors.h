#pragma once

#include <cstddef>
#include <cstdint>

// Plain file descriptors for an ordinary Unix filter: open a named file, read and write in large
// blocks, ask what a descriptor is. Unlike the console streams of platform.h, failures keep the
// system's own error number, so that a message can name the cause as the system does.
namespace platform {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// `error` is the system's error number (errno), 0 when the call succeeded.
struct OpenResult {
  int descriptor;
  int error;
};

struct TransferResult {
  std::size_t count;
  int error;
};

// Opens an existing file for reading only. A directory opens too; its first read fails with
// EISDIR.
[[nodiscard]] OpenResult open_read_only(const char* path) noexcept;

// Closes a descriptor that open_read_only gave; failures are of no interest for a file only read.
void close_descriptor(int descriptor) noexcept;

// Reads at most `capacity` bytes; a count of 0 without error is the end of the data. A read cut
// short by a signal is made again, and a descriptor inherited in non-blocking mode is waited on.
[[nodiscard]] TransferResult read_some(int descriptor, std::uint8_t* buffer,
                                       std::size_t capacity) noexcept;

// Writes all `count` bytes, in as many writes as it takes; on failure `count` says how many were
// written before it. A descriptor that takes no more bytes without an error fails with ENOSPC.
[[nodiscard]] TransferResult write_all(int descriptor, const std::uint8_t* bytes,
                                       std::size_t count) noexcept;

[[nodiscard]] bool is_terminal(int descriptor) noexcept;

// The size of a regular file, or -1 for anything else (a pipe, a terminal, a device) or when it
// cannot be told.
[[nodiscard]] std::int64_t regular_file_size(int descriptor) noexcept;

// The system's description of an error number, for messages ("No such file or directory").
[[nodiscard]] const char* error_text(int error) noexcept;

// A write to a pipe without a reader, or past the file size limit, then fails with EPIPE or
// EFBIG instead of killing the process, so that the failure can be reported.
void keep_write_failures_as_errors() noexcept;

}  // namespace platform
