#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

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

}  // namespace
