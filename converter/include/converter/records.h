#pragma once

// Decode's input: a header, then fixed-size records with six-byte reals at given offsets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace converter {

inline constexpr std::size_t VALUE_SIZE = 6;
// Far above any record a file of six-byte reals holds; keeps the memory bounded.
inline constexpr std::size_t RECORD_LIMIT = std::size_t{1} << 20;
// Columns of one line: the line of a record must fit the output block whatever its values.
inline constexpr std::size_t COLUMN_LIMIT = 1000;

struct RecordLayout {
  std::size_t size = VALUE_SIZE;
  // The bytes of each value from the start of its record, one column each, in order.
  std::vector<std::size_t> offsets = {0};
  std::uint64_t skip = 0;              // bytes of header before the first record
  std::optional<std::uint64_t> count;  // at most this many records
};

// Why a layout cannot be used, or null when it can.
[[nodiscard]] const char* layout_problem(const RecordLayout& layout);

// Where the data of one file stops, when it stops amiss.
struct Shortfall {
  enum class Kind : std::uint8_t {
    none,
    in_header,  // the data ends inside the header
    in_record,  // the data ends inside a record
  };
  Kind kind;
  std::uint64_t byte;  // where the header or the record that is cut off starts
  std::uint64_t held;  // how many of its bytes the data holds
};

// Cuts the data of one file, handed over in chunks of any size, into records. A record that lies
// wholly in one chunk is handed on in place; one that spans chunks is gathered first.
class RecordCutter {
 public:
  explicit RecordCutter(const RecordLayout& layout);

  // Calls take(record, byte) for each whole record, `byte` its first byte's place in the file.
  // Returns false when take does, or when the count of records is reached: nothing more is
  // wanted from this file.
  template <class Take>
  bool feed(std::span<const std::uint8_t> chunk, Take&& take);

  // At the end of the data: whether it stopped at a record's end.
  [[nodiscard]] Shortfall finish() const;

 private:
  const RecordLayout& layout_;
  std::vector<std::uint8_t> partial_;  // the start of a record that spans chunks
  std::uint64_t position_ = 0;         // bytes of the file seen so far
  std::uint64_t records_ = 0;
};

template <class Take>
bool RecordCutter::feed(std::span<const std::uint8_t> chunk, Take&& take) {
  const std::size_t size = layout_.size;
  const std::uint64_t wanted = layout_.count.value_or(UINT64_MAX);
  if (position_ < layout_.skip) {
    const std::uint64_t header_left = layout_.skip - position_;
    const std::size_t skipped =
        header_left < chunk.size() ? static_cast<std::size_t>(header_left) : chunk.size();
    position_ += skipped;
    chunk = chunk.subspan(skipped);
  }
  if (!partial_.empty()) {
    const std::size_t taken = std::min(size - partial_.size(), chunk.size());
    partial_.insert(partial_.end(), chunk.begin(),
                    chunk.begin() + static_cast<std::ptrdiff_t>(taken));
    chunk = chunk.subspan(taken);
    position_ += taken;
    if (partial_.size() < size) return true;
    if (records_ == wanted) return false;
    ++records_;
    if (!take(std::span<const std::uint8_t>(partial_), position_ - size)) return false;
    partial_.clear();
  }
  // The records that lie whole in the chunk, counted first, so that the loop over them keeps the
  // count and the place in registers.
  const std::uint64_t whole = std::min<std::uint64_t>(chunk.size() / size, wanted - records_);
  for (std::size_t i = 0; i < whole; ++i) {
    if (!take(chunk.subspan(i * size, size), position_ + i * size)) {
      records_ += i + 1;
      position_ += i * size;
      return false;
    }
  }
  records_ += whole;
  position_ += whole * size;
  chunk = chunk.subspan(static_cast<std::size_t>(whole) * size);
  if (records_ == wanted) return false;
  partial_.assign(chunk.begin(), chunk.end());
  position_ += chunk.size();
  return true;
}

}  // namespace converter
