// The platform's plain descriptors on real files, pipes and folders: each failure comes back as
// the system's own error number, and a write to a pipe without a reader as EPIPE, not a signal.

#include "platform/descriptors.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Six bytes read through a buffer of four come back as 4, then 2, then 0. The end of the file is a
// count of 0 with error 0, so the count alone does not tell it from a failure.
TEST(Descriptors, ReadAFileToItsEndAndAskWhatItIs) {
  // The process id in the name keeps test processes that run at the same time off each other's
  // file.
  const std::string path = std::filesystem::temp_directory_path() /
                           ("descriptors-test-" + std::to_string(::getpid()) + ".dat");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes it, so
  // all six bytes are in the file before it is opened below.
  std::ofstream(path, std::ios::binary) << "abcdef";
  const platform::OpenResult opened = platform::open_read_only(path.c_str());
  ASSERT_EQ(opened.error, 0);
  EXPECT_EQ(platform::regular_file_size(opened.descriptor), 6);
  EXPECT_FALSE(platform::is_terminal(opened.descriptor));
  std::uint8_t buffer[4];
  const platform::TransferResult first = platform::read_some(opened.descriptor, buffer, 4);
  EXPECT_EQ(first.count, 4u);
  const platform::TransferResult second = platform::read_some(opened.descriptor, buffer, 4);
  EXPECT_EQ(second.count, 2u);
  const platform::TransferResult end = platform::read_some(opened.descriptor, buffer, 4);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.error, 0);
  platform::close_descriptor(opened.descriptor);
  std::filesystem::remove(path);
}

TEST(Descriptors, FailuresKeepTheSystemsErrorNumber) {
  EXPECT_EQ(platform::open_read_only("/nonexistent/descriptors-test").error, ENOENT);
  // Opening a directory for reading succeeds; it is the read that fails, with EISDIR, and the size
  // query answers -1.
  const platform::OpenResult folder = platform::open_read_only("/");
  ASSERT_EQ(folder.error, 0);
  EXPECT_EQ(platform::regular_file_size(folder.descriptor), -1);
  std::uint8_t byte = 0;
  EXPECT_EQ(platform::read_some(folder.descriptor, &byte, 1).error, EISDIR);
  platform::close_descriptor(folder.descriptor);
  EXPECT_STREQ(platform::error_text(ENOENT), "No such file or directory");

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(platform::regular_file_size(ends[0]), -1);
  ::close(ends[0]);
  // This has to come before the write: with the read end closed, SIGPIPE's default action would
  // end the test process before EPIPE could be checked.
  platform::keep_write_failures_as_errors();
  const platform::TransferResult written = platform::write_all(ends[1], &byte, 1);
  EXPECT_EQ(written.error, EPIPE);
  EXPECT_EQ(written.count, 0u);
  ::close(ends[1]);
}

}  // namespace
