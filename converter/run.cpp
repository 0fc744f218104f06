#include "converter/run.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/lines.h"
#include "converter/records.h"
#include "converter/show.h"
#include "converter/values.h"
#include "platform/descriptors.h"
#include "real48/value.h"

namespace converter {
namespace {

constexpr int STATUS_DATA = 1;
constexpr int STATUS_USAGE = 2;

// Large blocks make a system call's cost vanish against the conversions; the two buffers are
// all the memory a run takes beside the program, whatever the size of its input.
constexpr std::size_t INPUT_BLOCK = std::size_t{1} << 18;
constexpr std::size_t OUTPUT_BLOCK = std::size_t{1} << 18;
// Files from this size on get a progress line, when standard error is a terminal.
constexpr std::int64_t PROGRESS_FROM = std::int64_t{100} << 20;

// Between columns; so long that a line of COLUMN_LIMIT values fits the output block.
constexpr std::size_t DELIMITER_LIMIT = 64;
static_assert(COLUMN_LIMIT * (VALUE_TEXT_CAPACITY + DELIMITER_LIMIT) + 1 <= OUTPUT_BLOCK);

std::array<std::uint8_t, INPUT_BLOCK> input_block;
std::array<std::uint8_t, OUTPUT_BLOCK> output_block;

// Each line fits a terminal of 80 columns.
constexpr std::string_view USAGE =
    "Usage: real48 decode [OPTION...] [FILE...]\n"
    "       real48 encode [--nearest] [FILE...]\n"
    "       real48 show VALUE...\n"
    "Decode turns six-byte reals into numerals, a line each; encode turns such\n"
    "lines back into six-byte reals; show tells all about a numeral or 0x and 12\n"
    "hexadecimal digits. Files are read in turn; none, or -, is standard input.\n"
    "Decode options:\n"
    "  --exact           the complete decimal expansion, not the shortest numeral\n"
    "  --double          the shortest numeral of the equal double\n"
    "  --hex             0x and the six bytes as twelve hexadecimal digits\n"
    "  --record SIZE     records of SIZE bytes (default 6)\n"
    "  --at OFFSET       a value at byte OFFSET of each record; again, more columns\n"
    "  --delimiter TEXT  between columns (default a tab)\n"
    "  --skip BYTES      a header of BYTES bytes before the records of each file\n"
    "  --count N         at most N records of each file\n"
    "  --strict          a value without a numeral that reads back is an error\n"
    "Encode reads each numeral as lagterm-real does; --nearest takes the value\n"
    "nearest to its exact decimal value instead. Exit status: 0; 1 for bad data\n"
    "or files; 2 for usage. Example:\n"
    "  real48 decode old.dat > old.txt && real48 encode old.txt > new.dat\n"
    "Manual page: man real48\n";

// ---- Standard error -----------------------------------------------------------------------------

void write_error_text(std::string_view text) {
  (void)platform::write_all(platform::STANDARD_ERROR,
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The progress line of one file, when a person watches standard error; any message first clears
// it, so that lines never mix.
class Progress {
 public:
  void start(std::string_view name, std::int64_t size) {
    total_ = size >= PROGRESS_FROM && platform::is_terminal(platform::STANDARD_ERROR) ? size : 0;
    name_ = name;
    shown_ = -1;
  }

  void advance(std::uint64_t done) {
    if (total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / static_cast<std::uint64_t>(total_));
    if (percent == shown_) return;
    shown_ = percent;
    clear();
    line_ = "real48: " + name_ + ": " + std::to_string(percent) + "%";
    write_error_text(line_);
  }

  void clear() {
    if (line_.empty()) return;
    std::string blank(line_.size() + 2, ' ');
    blank.front() = blank.back() = '\r';
    write_error_text(blank);
    line_.clear();
  }

 private:
  std::int64_t total_ = 0;
  std::string name_;
  std::string line_;
  int shown_ = -1;
};

Progress progress;

void message(std::string_view text) {
  progress.clear();
  write_error_text("real48: " + std::string(text) + "\n");
}

int usage_error(std::string_view text) {
  message(text);
  write_error_text("Try 'real48 --help' for more information.\n");
  return STATUS_USAGE;
}

// ---- Standard output ----------------------------------------------------------------------------

class Output {
 public:
  // Room for `count` more bytes at `end()`, passing the block on first when it lacks it.
  bool reserve(std::size_t count) {
    if (OUTPUT_BLOCK - used_ >= count) return true;
    return flush();
  }
  char* end() { return reinterpret_cast<char*>(output_block.data()) + used_; }
  void advance(std::size_t count) { used_ += count; }
  // The caller has reserved the room.
  void append(std::string_view text) {
    std::memcpy(end(), text.data(), text.size());
    used_ += text.size();
  }
  // A record; the caller has reserved RECORD_ROOM bytes. On a little-endian machine the value's
  // bits lie in memory as its bytes, so one word's store writes them, and two bytes past them
  // that the next record or nothing overwrites.
  static constexpr std::size_t RECORD_ROOM = sizeof(std::uint64_t);
  void append(real48::Real48 value) {
    std::uint8_t* at = output_block.data() + used_;
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t bits = value.bits();
      std::memcpy(at, &bits, sizeof bits);
    } else {
      value.to_bytes(std::span<std::uint8_t, VALUE_SIZE>(at, VALUE_SIZE));
    }
    used_ += VALUE_SIZE;
  }
  // Text of any length, in pieces of at most a block.
  bool write(std::string_view text) {
    while (!text.empty()) {
      const std::size_t piece = std::min(text.size(), OUTPUT_BLOCK);
      if (!reserve(piece)) return false;
      append(text.substr(0, piece));
      text.remove_prefix(piece);
    }
    return true;
  }

  // False, after the message, when standard output refuses the bytes.
  bool flush() {
    if (used_ == 0) return true;
    const platform::TransferResult written =
        platform::write_all(platform::STANDARD_OUTPUT, output_block.data(), used_);
    used_ = 0;
    if (written.error == 0) return true;
    message(std::string("standard output: ") + platform::error_text(written.error));
    return false;
  }

 private:
  std::size_t used_ = 0;
};

// ---- Input files --------------------------------------------------------------------------------

// One input file, opened; standard input for "-".
class InputFile {
 public:
  explicit InputFile(std::string_view operand)
      : name_(operand == "-" ? "standard input" : std::string(operand)) {
    if (operand == "-") {
      descriptor_ = platform::STANDARD_INPUT;
    } else {
      const platform::OpenResult opened = platform::open_read_only(std::string(operand).c_str());
      descriptor_ = opened.descriptor;
      error_ = opened.error;
    }
    if (error_ == 0) progress.start(name_, platform::regular_file_size(descriptor_));
  }
  ~InputFile() {
    progress.clear();
    if (descriptor_ > platform::STANDARD_ERROR) platform::close_descriptor(descriptor_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& name() const { return name_; }

  // The next block of the file, empty at its end; false, after the message, when it fails.
  bool read(std::span<const std::uint8_t>& block) {
    if (error_ == 0) {
      const platform::TransferResult got =
          platform::read_some(descriptor_, input_block.data(), input_block.size());
      error_ = got.error;
      block = {input_block.data(), got.count};
      done_ += got.count;
      progress.advance(done_);
    }
    if (error_ == 0) return true;
    message(name_ + ": " + platform::error_text(error_));
    return false;
  }

 private:
  std::string name_;
  int descriptor_ = -1;
  int error_ = 0;
  std::uint64_t done_ = 0;
};

// ---- The command line ---------------------------------------------------------------------------

enum class Command : std::uint8_t { decode, encode, show };

struct Options {
  Command command;
  TextForm form = TextForm::shortest;
  bool form_given = false;
  RecordLayout layout;
  bool at_given = false;
  std::string delimiter = "\t";
  bool strict = false;
  Reading reading = Reading::reader;
  std::vector<std::string_view> operands;
};

bool parse_number(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const std::from_chars_result parsed =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size();
}

// Fills the options; a non-zero result is the status of a usage error, already reported.
int parse_options(int argc, const char* const* argv, Options& options) {
  bool options_end = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool is_option = !options_end && argument.starts_with("--");
    if (!is_option || (options.command == Command::show && argument.size() > 2 &&
                       !std::isalpha(static_cast<unsigned char>(argument[2])))) {
      if (argument.starts_with("-") && argument.size() > 1 && !options_end &&
          options.command != Command::show) {
        return usage_error("unknown option '" + std::string(argument) + "'");
      }
      options.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    if (const auto equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      has_value = true;
    }
    const auto take_value = [&]() {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    const auto for_decode = [&]() {
      return options.command == Command::decode
                 ? 0
                 : usage_error("option '" + std::string(name) + "' is for decode");
    };
    const auto number = [&](std::uint64_t& out) {
      if (!take_value()) return usage_error("option '" + std::string(name) + "' needs a number");
      if (!parse_number(value, out)) {
        return usage_error("option '" + std::string(name) + "': '" + std::string(value) +
                           "' is no number");
      }
      return 0;
    };
    const bool is_form = name == "--exact" || name == "--double" || name == "--hex";
    if (is_form) {
      if (const int status = for_decode()) return status;
      if (options.form_given) return usage_error("only one of --exact, --double and --hex");
      options.form_given = true;
      options.form = name == "--exact"    ? TextForm::exact
                     : name == "--double" ? TextForm::as_double
                                          : TextForm::hex;
    } else if (name == "--record" || name == "--at" || name == "--skip" || name == "--count") {
      if (const int status = for_decode()) return status;
      std::uint64_t n = 0;
      if (const int status = number(n)) return status;
      if (name == "--record") {
        options.layout.size = n > RECORD_LIMIT ? RECORD_LIMIT + 1 : static_cast<std::size_t>(n);
      } else if (name == "--at") {
        if (!options.at_given) options.layout.offsets.clear();
        options.at_given = true;
        options.layout.offsets.push_back(n > RECORD_LIMIT ? RECORD_LIMIT + 1
                                                          : static_cast<std::size_t>(n));
      } else if (name == "--skip") {
        options.layout.skip = n;
      } else {
        options.layout.count = n;
      }
    } else if (name == "--delimiter") {
      if (const int status = for_decode()) return status;
      if (!take_value()) return usage_error("option '--delimiter' needs a text");
      if (value.size() > DELIMITER_LIMIT) return usage_error("the delimiter is at most 64 bytes");
      options.delimiter = value;
    } else if (name == "--strict") {
      if (const int status = for_decode()) return status;
      options.strict = true;
    } else if (name == "--nearest") {
      if (options.command != Command::encode)
        return usage_error("option '--nearest' is for encode");
      options.reading = Reading::nearest;
    } else {
      return usage_error("unknown option '" + std::string(argument) + "'");
    }
    if (has_value && (is_form || name == "--strict" || name == "--nearest")) {
      return usage_error("option '" + std::string(name) + "' takes no value");
    }
  }
  if (const char* problem = layout_problem(options.layout)) return usage_error(problem);
  if (options.command == Command::show && options.operands.empty()) {
    return usage_error("show needs a value");
  }
  if (options.command != Command::show && options.operands.empty()) options.operands.push_back("-");
  return 0;
}

// ---- decode -------------------------------------------------------------------------------------

// The value of six bytes where they lie in a record: on a little-endian machine they are its bits
// as they stand, which two loads fetch straight into registers (a copy of six bytes into a word
// in memory would make the load of the word wait for two stores).
real48::Real48 value_at(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, bytes, sizeof low);
    std::memcpy(&high, bytes + sizeof low, sizeof high);
    return real48::Real48::from_bits(std::uint64_t{high} << 32 | low);
  } else {
    return real48::Real48::from_bytes(std::span<const std::uint8_t, VALUE_SIZE>(bytes, VALUE_SIZE));
  }
}

std::string place(const std::string& file, std::uint64_t byte) {
  return file + ": byte " + std::to_string(byte);
}

// The values without a numeral that gives back their bytes: how many, and where the first was.
struct Fallbacks {
  std::uint64_t count = 0;
  std::string first_file;
  std::uint64_t first_byte = 0;

  // One more, at this byte of the file; false, after the message, when --strict makes it an
  // error. Out of the way of the loop over records, as the strings' registers would be.
  [[gnu::noinline]] bool note(const std::string& file, std::uint64_t byte, bool strict) {
    if (strict) {
      message(place(file, byte) + ": no numeral reads back into these bytes (--strict)");
      return false;
    }
    if (count++ == 0) {
      first_file = file;
      first_byte = byte;
    }
    return true;
  }
};

// Decode with write(value, out) giving the text of each value in the form asked for.
template <class Write>
int decode_with(const Options& options, Write&& write) {
  Output output;
  Fallbacks fallbacks;
  const RecordLayout& layout = options.layout;
  const std::string_view delimiter = options.delimiter;
  // Locals, which the stores of the text cannot change, so that they stay in registers.
  const std::size_t* const offsets = layout.offsets.data();
  const std::size_t columns = layout.offsets.size();
  const std::size_t room = columns * (VALUE_TEXT_CAPACITY + delimiter.size()) + 1;
  for (const std::string_view operand : options.operands) {
    InputFile file(operand);
    RecordCutter cutter(layout);
    bool failed = false;
    const auto take = [&](std::span<const std::uint8_t> record, std::uint64_t byte) {
      if (!output.reserve(room)) return !(failed = true);
      // The line counts only once it is whole, so one given up halfway leaves no trace.
      char* const line = output.end();
      char* out = line;
      for (std::size_t column = 0; column < columns; ++column) {
        if (column > 0) out = std::copy(delimiter.begin(), delimiter.end(), out);
        const std::size_t offset = offsets[column];
        const ValueText written = write(value_at(record.data() + offset), out);
        out += written.length;
        if (written.in_hex && !fallbacks.note(file.name(), byte + offset, options.strict)) {
          return !(failed = true);
        }
      }
      *out++ = '\n';
      output.advance(static_cast<std::size_t>(out - line));
      return true;
    };
    std::span<const std::uint8_t> block;
    bool wanted = true;
    for (;;) {
      if (!file.read(block)) return output.flush(), STATUS_DATA;
      if (block.empty()) break;
      wanted = cutter.feed(block, take);
      if (failed) return output.flush(), STATUS_DATA;
      if (!wanted) break;
    }
    const Shortfall shortfall = cutter.finish();
    if (wanted && shortfall.kind != Shortfall::Kind::none) {
      if (!output.flush()) return STATUS_DATA;
      if (shortfall.kind == Shortfall::Kind::in_header) {
        message(place(file.name(), shortfall.byte) + ": the data ends inside the header of " +
                std::to_string(layout.skip) + " bytes, after " + std::to_string(shortfall.held));
      } else {
        message(place(file.name(), shortfall.byte) + ": the last record is cut off: " +
                std::to_string(shortfall.held) + " of " + std::to_string(layout.size) + " bytes");
      }
      return STATUS_DATA;
    }
  }
  if (!output.flush()) return STATUS_DATA;
  if (fallbacks.count > 0) {
    message(place(fallbacks.first_file, fallbacks.first_byte) + ": " +
            std::to_string(fallbacks.count) +
            (fallbacks.count == 1 ? " value has no numeral that reads back into its bytes"
                                  : " values have no numeral that reads back into their bytes") +
            "; written as 0x and the bytes, the first here");
  }
  return 0;
}

int decode(const Options& options) {
  // The shortest form, nearly every run's, with its writer inline in the loop over records.
  if (options.form == TextForm::shortest) {
    return decode_with(options,
                       [](real48::Real48 value, char* out) { return write_shortest(value, out); });
  }
  return decode_with(options, [form = options.form](real48::Real48 value, char* out) {
    return write_value(value, form, out);
  });
}

// ---- encode -------------------------------------------------------------------------------------

// The line as a message quotes it: its start, when it is long.
std::string quoted(std::string_view text) {
  constexpr std::size_t QUOTED = 80;
  std::string line(1, '\'');
  line += text.substr(0, QUOTED);
  line += text.size() > QUOTED ? "...'" : "'";
  return line;
}

// Out of the way of the loop over lines, which would otherwise keep the strings' registers and
// stack for every line.
[[gnu::noinline]] void report_line(Output& output, const std::string& file, const Line& line,
                                   LineError error) {
  if (!output.flush()) return;
  message(file + ":" + std::to_string(line.number) + ": " + std::string(describe(error)) + ": " +
          quoted(line.text));
}

int encode(const Options& options) {
  if (platform::is_terminal(platform::STANDARD_OUTPUT)) {
    message("encode writes binary records: redirect standard output to a file or a pipe");
    return STATUS_USAGE;
  }
  Output output;
  for (const std::string_view operand : options.operands) {
    InputFile file(operand);
    LineReader lines;
    const auto record = [&output](real48::Real48 value, std::uint64_t /*line*/) {
      if (!output.reserve(Output::RECORD_ROOM)) return false;
      output.append(value);
      return true;
    };
    const auto take = [&](const Line& line) {
      const EncodedLine encoded = encode_line(line, options.reading);
      if (encoded.error != LineError::none) [[unlikely]] {
        report_line(output, file.name(), line, encoded.error);
        return false;
      }
      return record(encoded.value, line.number);
    };
    std::span<const std::uint8_t> block;
    for (;;) {
      if (!file.read(block)) return output.flush(), STATUS_DATA;
      if (block.empty()) break;
      const bool fed = options.reading == Reading::reader ? lines.feed_numerals(block, record, take)
                                                          : lines.feed(block, take);
      if (!fed) return STATUS_DATA;
    }
    if (!lines.finish(take)) return STATUS_DATA;
  }
  return output.flush() ? 0 : STATUS_DATA;
}

// ---- show ---------------------------------------------------------------------------------------

int show(const Options& options) {
  Output output;
  int status = 0;
  bool first = true;
  for (const std::string_view operand : options.operands) {
    const ShowReport report = show_value(operand);
    if (report.error != LineError::none) {
      if (!output.flush()) return STATUS_DATA;
      message("show: " + quoted(operand) + ": " + std::string(describe(report.error)));
      status = STATUS_DATA;
      continue;
    }
    const std::string text = (first ? "" : "\n") + report.text;
    first = false;
    if (!output.write(text)) return STATUS_DATA;
  }
  return output.flush() ? status : STATUS_DATA;
}

int answer(std::string_view text) {
  Output output;
  return output.write(text) && output.flush() ? 0 : STATUS_DATA;
}

}  // namespace

int run(int argc, const char* const* argv) {
  platform::keep_write_failures_as_errors();
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help") return answer(USAGE);
    if (argument == "--version") return answer("real48 " LAGTERM_VERSION "\n");
  }
  if (argc < 2) return usage_error("a command is needed: decode, encode or show");
  const std::string_view command = argv[1];
  Options options{};
  if (command == "decode") {
    options.command = Command::decode;
  } else if (command == "encode") {
    options.command = Command::encode;
  } else if (command == "show") {
    options.command = Command::show;
  } else {
    return usage_error("unknown command '" + std::string(command) + "': decode, encode or show");
  }
  if (const int status = parse_options(argc, argv, options)) return status;
  switch (options.command) {
    case Command::decode:
      return decode(options);
    case Command::encode:
      return encode(options);
    case Command::show:
      break;
  }
  return show(options);
}

}  // namespace converter
