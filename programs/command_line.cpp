/*
 * Answers --help and --version before a program reads any input. The argument list is first
 * reduced to a request: a run returns at once, so the driver goes on to its first line, while the
 * other two select a fixed text by program. That text goes straight to the platform's output, and
 * the result of the write becomes the exit status.
 */
#include "programs/command_line.h"

#include <cstring>
#include <string_view>

#include "console/console.h"

namespace programs {
namespace {

// Each line fits a terminal of 80 columns.
constexpr const char* LAGTERM_USAGE =
    "Usage: lagterm < INPUT\n"
    "Reads three integers from standard input, one per line: the lags A and B\n"
    "and the position N. Writes the term at N of the two-lag additive sequence\n"
    "(every term up to the larger lag is 1, each later one the sum of the terms\n"
    "A and B places back) as one decimal line. Lines end in CR LF. Example:\n"
    "  printf '1\\r\\n2\\r\\n10\\r\\n' | lagterm    # 55, a Fibonacci number\n"
    "--help or --version as the only argument prints this text or the version;\n"
    "other arguments are ignored. Manual page: man lagterm\n";

constexpr const char* LAGTERM_REAL_USAGE =
    "Usage: lagterm-real < INPUT\n"
    "Reads two integers and a real number from standard input, one per line:\n"
    "the lags A and B and X. Writes the term of the two-lag additive sequence\n"
    "at the position X truncated toward zero, plus one when X has a fractional\n"
    "part, as one decimal line. Lines end in CR LF. Example:\n"
    "  printf '1\\r\\n2\\r\\n9.5\\r\\n' | lagterm-real    # 55, at position 10\n"
    "--help or --version as the only argument prints this text or the version;\n"
    "other arguments are ignored. Manual page: man lagterm-real\n";

// LAGTERM_VERSION has to be a string literal macro, since adjacent literals are joined at compile
// time.
constexpr const char* LAGTERM_VERSION_LINE = "lagterm " LAGTERM_VERSION "\n";
constexpr const char* LAGTERM_REAL_VERSION_LINE = "lagterm-real " LAGTERM_VERSION "\n";

// Writes all of `text`; 0, or the code that the run-time error of a failed write would carry.
std::uint16_t write_all(platform::Platform& system, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t left = text.size();
  // A write may take only part of the bytes: with 100 left and a count of 60, the next call offers
  // the last 40.
  while (left > 0) {
    const platform::IoResult result = system.write_output(bytes, left);
    if (result.status == platform::IoStatus::failed) return result.error;
    if (result.status == platform::IoStatus::interrupted) return console::INTERRUPT_KEY;
    // Without this return a count of zero would change neither pointer nor length, and the loop
    // would never end.
    if (result.count == 0) return console::SHORT_WRITE;  // the output takes nothing more
    bytes += result.count;
    left -= result.count;
  }
  return 0;
}

enum class Request : std::uint8_t { run, help, version };

Request request_of(int argc, const char* const* argv) {
  // argc counts the program name, so 2 means exactly one argument. The drivers' defaults, 0 and a
  // null argv, return here before argv is touched.
  if (argc != 2) return Request::run;
  if (std::strcmp(argv[1], "--help") == 0) return Request::help;
  if (std::strcmp(argv[1], "--version") == 0) return Request::version;
  return Request::run;
}

// Every program but lagterm gets the other text, so a new enumerator needs a case here and in
// version_text.
const char* usage_text(Program program) {
  return program == Program::lagterm ? LAGTERM_USAGE : LAGTERM_REAL_USAGE;
}

const char* version_text(Program program) {
  return program == Program::lagterm ? LAGTERM_VERSION_LINE : LAGTERM_REAL_VERSION_LINE;
}

}  // namespace

void answer_command_line(console::Console& console, Program program, int argc,
                         const char* const* argv) {
  platform::Platform& system = console.system;
  const Request request = request_of(argc, argv);
  if (request == Request::run) return;
  const char* text = request == Request::help ? usage_text(program) : version_text(program);
  // The code has 16 bits and a POSIX exit status carries 8, so the low byte is kept: 101 stays
  // 101, 300 would become 44.
  system.exit_process(write_all(system, text) % 256);
}

}  // namespace programs
