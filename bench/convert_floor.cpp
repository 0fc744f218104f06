// The floor of the converter's whole-process benchmark: the same job on the host's doubles, with
// the same buffered I/O (blocks of 256 KiB through the platform's descriptors) and the standard
// library's conversions, the fastest a double-based tool does it.
//
//   convert_floor decode < doubles > text   packed 8-byte doubles to one std::to_chars numeral a
//   line convert_floor encode < text > doubles   one numeral a line through std::from_chars, packed
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/descriptors.h"

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 18;
std::array<std::uint8_t, BLOCK> input;
std::array<std::uint8_t, BLOCK> output;
std::size_t used = 0;

// Hands every byte of standard input to take(byte) in order; false when a read fails or take does.
template <class Take>
bool each_input_byte(Take&& take) {
  for (;;) {
    const platform::TransferResult got =
        platform::read_some(platform::STANDARD_INPUT, input.data(), BLOCK);
    if (got.error != 0) return false;
    if (got.count == 0) return true;
    for (std::size_t i = 0; i < got.count; ++i) {
      if (!take(input[i])) return false;
    }
  }
}

bool flush() {
  const bool ok = platform::write_all(platform::STANDARD_OUTPUT, output.data(), used).error == 0;
  used = 0;
  return ok;
}

int decode() {
  std::array<std::uint8_t, 8> partial{};
  std::size_t held = 0;
  const bool read = each_input_byte([&](std::uint8_t byte) {
    partial[held++] = byte;
    if (held < partial.size()) return true;
    held = 0;
    double x = 0;
    std::memcpy(&x, partial.data(), sizeof x);
    if (BLOCK - used < 32 && !flush()) return false;
    char* begin = reinterpret_cast<char*>(output.data() + used);
    char* end = std::to_chars(begin, begin + 32, x).ptr;
    *end++ = '\n';
    used += static_cast<std::size_t>(end - begin);
    return true;
  });
  return read && flush() ? 0 : 1;
}

int encode() {
  std::array<char, 4096> line{};
  std::size_t length = 0;
  const auto take = [&]() {
    double x = 0;
    if (std::from_chars(line.data(), line.data() + length, x).ec != std::errc{}) return false;
    if (BLOCK - used < sizeof x && !flush()) return false;
    std::memcpy(output.data() + used, &x, sizeof x);
    used += sizeof x;
    length = 0;
    return true;
  };
  const bool read = each_input_byte([&](std::uint8_t byte) {
    if (byte == '\n') return take();
    if (length == line.size()) return false;
    line[length++] = static_cast<char>(byte);
    return true;
  });
  return read && (length == 0 || take()) && flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "decode") return decode();
  if (argc == 2 && std::string_view(argv[1]) == "encode") return encode();
  return 2;
}
