#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace testing_support {

// The bytes a parser is given, alone in a heap block of exactly their size: a read one byte past
// the end of the span then leaves the block, and AddressSanitizer reports it. The fuzzer's own
// input, the replay's file contents or a prefix of either may have more bytes after them.
class ExactCopy {
 public:
  explicit ExactCopy(std::span<const std::uint8_t> bytes)
      : bytes_(new std::uint8_t[bytes.size()]), size_(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
  }

  [[nodiscard]] std::span<const std::uint8_t> span() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_;
};

// The bytes at the very end of a readable page, with a page that cannot be read right after it: a
// read one byte past the end faults in every build, not only under the sanitizers. The pages are
// the process's one buffer for this, so each call takes the place of the one before.
inline std::span<const std::uint8_t> at_page_end(std::span<const std::uint8_t> bytes) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  static std::uint8_t* const pages = [] {
    void* mapped =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap");
    auto* first = static_cast<std::uint8_t*>(mapped);
    if (::mprotect(first + page, page, PROT_NONE) != 0) throw std::runtime_error("mprotect");
    return first;
  }();
  if (bytes.size() > page) throw std::length_error("text longer than a page");
  std::uint8_t* const start = pages + page - bytes.size();
  std::copy(bytes.begin(), bytes.end(), start);
  return {start, bytes.size()};
}

}  // namespace testing_support
