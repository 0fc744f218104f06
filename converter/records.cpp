/*
 * Checks a record layout before use and, when the input has ended, tells whether it stopped inside
 * the header or a record.
 */
#include "converter/records.h"

namespace converter {

const char* layout_problem(const RecordLayout& layout) {
  if (layout.size < VALUE_SIZE) return "a record is at least 6 bytes";
  if (layout.size > RECORD_LIMIT) return "a record is at most 1048576 bytes";
  if (layout.offsets.size() > COLUMN_LIMIT) return "a record has at most 1000 values";
  for (const std::size_t offset : layout.offsets) {
    // The size check above keeps this subtraction from wrapping: a record of 8 bytes takes offsets
    // 0 to 2.
    if (offset > layout.size - VALUE_SIZE) return "a value at that offset does not fit the record";
  }
  return nullptr;
}

RecordCutter::RecordCutter(const RecordLayout& layout) : layout_(layout) {
  partial_.reserve(layout.size);
}

Shortfall RecordCutter::finish() const {
  if (position_ < layout_.skip) return {Shortfall::Kind::in_header, 0, position_};
  if (!partial_.empty()) {
    // The start of the cut record: at position 20 with 2 bytes held, it is byte 18.
    return {Shortfall::Kind::in_record, position_ - partial_.size(), partial_.size()};
  }
  return {Shortfall::Kind::none, 0, 0};
}

}  // namespace converter
