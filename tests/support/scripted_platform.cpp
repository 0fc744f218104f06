/*
 * Plays back prepared answers to reads and writes, and records what the calling code did. Each
 * call takes one step off the front of its queue, or a default answer once the queue is empty. An
 * interrupt step counts only until held is set; after that its other fields decide.
 */
#include "scripted_platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testing_support {

void ScriptedPlatform::script_input(std::string_view text, std::size_t chunk) {
  // The chunk must be above 0, since it moves pos; 300 bytes in chunks of 128 become reads of 128,
  // 128 and 44.
  for (std::size_t pos = 0; pos < text.size(); pos += chunk) {
    reads.push_back({std::string(text.substr(pos, chunk))});
  }
}

std::string ScriptedPlatform::output() const {
  return all_output_;
}

platform::IoResult ScriptedPlatform::read_input(std::uint8_t* buffer, std::size_t capacity) {
  if (before_read) before_read();
  read_capacities.push_back(capacity);
  if (reads.empty()) return {platform::IoStatus::done, 0, 0};
  Read step = std::move(reads.front());
  reads.pop_front();
  if (step.interrupt && !held) return {platform::IoStatus::interrupted, 0, 0};
  if (step.error != 0) return {platform::IoStatus::failed, 0, step.error};
  // A step is delivered whole or not at all, so its bytes must fit the caller's buffer.
  if (step.bytes.size() > capacity) throw std::logic_error("scripted read larger than asked");
  std::memcpy(buffer, step.bytes.data(), step.bytes.size());
  return {platform::IoStatus::done, step.bytes.size(), 0};
}

platform::IoResult ScriptedPlatform::write_output(const std::uint8_t* bytes, std::size_t count) {
  Write step;
  if (!writes.empty()) {
    step = writes.front();
    writes.pop_front();
  }
  if (step.interrupt && !held) return {platform::IoStatus::interrupted, 0, 0};
  if (step.error != 0) return {platform::IoStatus::failed, 0, step.error};
  // With 10 bytes offered and an accept of 4, only the first 4 are recorded and reported.
  const std::size_t accepted = std::min(count, step.accept);
  const std::string text(reinterpret_cast<const char*>(bytes), accepted);
  buffered_writes.push_back(text);
  all_output_ += text;
  return {platform::IoStatus::done, accepted, 0};
}

void ScriptedPlatform::write_byte_direct(std::uint8_t byte) {
  direct.push_back(static_cast<char>(byte));
  all_output_.push_back(static_cast<char>(byte));
}

int exit_status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessExit& exit) {
    return exit.status;
  }
  // Reached only when body returns normally; exceptions other than ProcessExit pass through.
  throw std::logic_error("the run did not end");
}

}  // namespace testing_support
