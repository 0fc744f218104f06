// The built real48 converter as a real process: its round trips, record layouts, diagnostics and
// statuses, its answers to the command line, and the show examples of the README and the manual
// page, character for character.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "real48/operations.h"
#include "real48_patterns.h"
#include "test_seed.h"

namespace {

using testing_support::test_seed;
namespace fs = std::filesystem;
using testing_support::ErrorKind;
using testing_support::exited;
using testing_support::Input;
using testing_support::Outcome;
using testing_support::OutputKind;

// A folder of input files for one test, removed after it.
class Files {
 public:
  // mkdtemp overwrites the six X characters in place, so the template is held in a modifiable
  // string and read back afterwards. On failure the constructor throws; the destructor then does
  // not run, so remove_all never sees an unset path.
  Files() {
    std::string name = (fs::temp_directory_path() / "real48-e2e-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = name;
  }
  // Removes the folder with everything in it, so a test need not delete its own files. Copying is
  // deleted because two objects holding the same path would both remove it, the first while the
  // other is still in use.
  ~Files() { fs::remove_all(dir_); }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The stream is a temporary that is flushed and closed at the end of its statement. The content
  // is therefore on disk before the returned path reaches a child process. Binary mode and the
  // string's own length keep zero bytes and CRs as given.
  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  // Gives a path without creating anything, which is how tests name a file that does not exist. An
  // empty name yields the folder itself.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// Runs the converter once and returns its status, output and diagnostics. By default it reads null
// input and writes to a pipe, so a test names only the stream it is about. The 60 second limit
// applies to each run, not to a whole test.
Outcome real48(std::vector<std::string> arguments, Input input = testing_support::null_input(),
               OutputKind output = OutputKind::pipe, ErrorKind error = ErrorKind::file) {
  testing_support::ProcessSetup setup;
  setup.input = std::move(input);
  setup.output = output;
  setup.error = error;
  setup.arguments = std::move(arguments);
  setup.timeout = std::chrono::milliseconds(60'000);
  return testing_support::run_program(REAL48_PATH, setup);
}

// The text followed by `count` zeros.
std::string with_zeros(const char* text, std::size_t count) {
  std::string numeral(text);
  numeral.append(count, '0');
  return numeral;
}

// Joins patterns of six bytes, in file order, into one string that may hold zero bytes. The first
// byte is the exponent with a bias of 129, and the top bit of the last byte is the sign: 82 00 00
// 00 00 a0 is -(1 + 0.25) * 2, or -2.5.
std::string bytes_of(std::initializer_list<const char*> patterns) {
  std::string bytes;
  for (const char* text : patterns) {
    for (const std::uint8_t byte : testing_support::pattern(text).bytes())
      bytes += static_cast<char>(byte);
  }
  return bytes;
}

// Random records across the range, and the patterns that no numeral gives back: zeros with stray
// bytes, and values that the reader's roundings never reach.
std::string random_records(std::size_t count) {
  // The generator is seeded afresh on each call, so the same seed and count give the same data and
  // a failing run can be repeated.
  std::mt19937_64 rng(test_seed());
  std::string data;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t bits = rng();
    // Takes the low 48 bits of each 64-bit draw, lowest byte first; the upper 16 bits are dropped.
    // The shifts make the order independent of the machine's byte order.
    for (int b = 0; b < 6; ++b) data += static_cast<char>(bits >> (8 * b));
  }
  // These two records are appended whatever the seed, so the fallback to raw bytes is exercised in
  // every run. A count of 60,000 therefore gives 60,002 records, or 360,012 bytes.
  return data + bytes_of({"00 00 00 00 00 80", "00 01 02 03 04 05"});
}

TEST(RoundTrips, DecodeThenEncodeGivesBackEveryRecordInEveryExactForm) {
  // Adds the seed to every failure message in this test, since the data cannot be rebuilt without
  // it.
  SCOPED_TRACE("REAL48_SEED=" + std::to_string(test_seed()));
  Files files;
  // More than one input block of the converter, so that records and lines span blocks.
  const std::string data = random_records(60'000);
  const std::string file = files.write("random.dat", data);
  // Each decode form is paired with the encode mode that undoes it. Exact digits need --nearest
  // because the plain reader can round more than once: in the tests below it turns
  // 123456789012345678 into b9 1a ..., where --nearest gives b9 18 ....
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> ways = {
      {{"decode", file}, {"encode"}},
      {{"decode", "--hex", file}, {"encode"}},
      {{"decode", "--exact", file}, {"encode", "--nearest"}},
  };
  for (const auto& [decode, encode] : ways) {
    const Outcome text = real48(decode);
    ASSERT_EQ(text.status, 0) << decode[1] << ": " << text.error;
    const Outcome back = real48(encode, testing_support::file_input(text.output));
    ASSERT_EQ(back.status, 0) << decode[1] << ": " << back.error;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 360,012 bytes;
    // only the label is shown.
    EXPECT_TRUE(back.output == data) << decode[1];
  }
  // The values written as bytes are counted once, at the first one's place.
  const Outcome shortest = real48({"decode", file});
  // The random part decides which record comes first, so the byte number itself is not checked.
  // The two fixed records ensure more than one such value, hence the plural in the message.
  EXPECT_NE(shortest.error.find("real48: " + file + ": byte "), std::string::npos)
      << shortest.error;
  EXPECT_NE(shortest.error.find("values have no numeral that reads back into their bytes"),
            std::string::npos)
      << shortest.error;
  // One newline means one diagnostic, however many values were written as bytes.
  EXPECT_EQ(std::count(shortest.error.begin(), shortest.error.end(), '\n'), 1);
}

TEST(RoundTrips, EncodeGivesTheReadersBitsAndDecodeGivesThemBack) {
  // Numeral, and the bytes that lagterm-real and parse_real read from it.
  const std::vector<std::pair<std::string, const char*>> rows = {
      {"2", "82 00 00 00 00 00"},
      {"-2.5", "82 00 00 00 00 a0"},
      {"0.1", "7d cd cc cc cc 4c"},
      {"3.0000000000001", "82 00 00 00 00 40"},
      {"1e38", "ff b5 50 99 76 16"},
      {with_zeros("1", 38), "ff b6 50 99 76 16"},
      {"1.7e38", "ff 67 3c 9e c9 7f"},
      {"3e-39", "01 ff 27 1e ab 02"},
      {"1e-39", "00 00 00 00 00 00"},
      {"123456789012345678", "b9 1a d3 a5 4d 5b"},
      {"-0", "00 00 00 00 00 00"},
      {".", "00 00 00 00 00 00"},
      {"1E+5", "91 00 00 00 50 43"},
      {"1e$10", "b6 04 bf c9 1b 0e"},
      {"1e-$10", "4b c4 be 94 95 66"},
      {with_zeros("1.", 20), "81 01 00 00 00 00"},
      {std::string(45, '0') + "1", "81 00 00 00 00 00"},
  };
  std::string text;
  std::string expected;
  for (const auto& [numeral, bytes] : rows) {
    // Lines end in CR LF here, so every row also checks that the CR is not taken as part of the
    // numeral.
    text += numeral + "\r\n";
    expected += bytes_of({bytes});
  }
  // All rows go through one run, and a mismatch stops the test, since the decoding below starts
  // from the expected bytes.
  const Outcome encoded = real48({"encode"}, testing_support::pipe_input({text}));
  ASSERT_EQ(encoded, exited(0, expected));
  const Outcome decoded = real48({"decode"}, testing_support::file_input(expected));
  ASSERT_EQ(decoded.status, 0);
  // The second trip compares bytes, not text. Several numerals share one pattern, such as -0 and
  // 1e-39, which both give six zero bytes, so the original spelling cannot come back.
  EXPECT_EQ(real48({"encode"}, testing_support::file_input(decoded.output)), exited(0, expected));
}

// The position lagterm-real derives from a value: truncated toward zero, plus one with a fraction.
int position_of(real48::Real48 x) {
  // For 9.5 the whole part is 9 and differs from the value, so the position is 10; for 9 they are
  // equal and it stays 9. For -0.5 truncation gives 0, which differs from the value, so the
  // position is 1.
  const int whole = real48::real_trunc(x).value;
  return real48::real_equal(real48::real_int(x), x) ? whole : whole + 1;
}

TEST(RoundTrips, LagtermRealReadsThePositionThatTheEncodedBitsGive) {
  // Numerals whose bits decide the position: digits below the precision, and a run of zeros
  // long enough to leave one unit in the last place.
  const std::vector<std::string> numerals = {
      "9.5",
      "9",
      "3.0000000000001",
      with_zeros("1.", 19),
      with_zeros("1.", 20),
      "0.95E1",
      "1e$1",
      "25e-1",
      "-0.5",
  };
  for (const std::string& numeral : numerals) {
    // Two programs read the same numeral: the converter here, and lagterm-real below. The expected
    // term is worked out from the converter's bits, so the test fails if the two readers round
    // differently.
    const Outcome encoded = real48({"encode"}, testing_support::file_input(numeral + "\n"));
    ASSERT_EQ(encoded.status, 0) << numeral;
    // The copy below takes exactly six bytes, so a shorter output has to end the test before it.
    ASSERT_EQ(encoded.output.size(), 6u) << numeral;
    std::array<std::uint8_t, 6> bytes{};
    std::copy_n(encoded.output.begin(), bytes.size(), bytes.begin());
    const int n = position_of(real48::Real48::from_bytes(bytes));
    // With lags 1 and 2 the terms are the Fibonacci numbers.
    std::int64_t previous = 1, term = 1;
    // exchange stores the current term in previous and returns the old previous, while term itself
    // stays unchanged until the assignment. From 1, 1 the steps give 2, 3, 5, and position 10
    // gives 55. For positions 1 and 2 the loop does not run and the term stays 1.
    for (int i = 3; i <= n; ++i) term = std::exchange(previous, term) + term;
    testing_support::ProcessSetup setup;
    // The first two lines are the lags 1 and 2, and the numeral under test follows as the
    // position.
    std::string lines = "1\r\n2\r\n";
    lines += numeral;
    lines += "\r\n";
    setup.input = testing_support::file_input(lines);
    EXPECT_EQ(testing_support::run_program(LAGTERM_REAL_PATH, setup),
              exited(0, std::to_string(term) + "\r\n"))
        << numeral << " at position " << n;
  }
}

TEST(Decode, FieldsHeaderCountAndSeveralFiles) {
  Files files;
  // A 4-byte header, then records of 14 bytes: 2 bytes, a real, 0 bytes, a real.
  const std::string record_1 = "ab" + bytes_of({"81 00 00 00 00 00", "82 00 00 00 00 20"});
  const std::string record_2 = "cd" + bytes_of({"7d cd cc cc cc 4c", "80 00 00 00 00 80"});
  const std::string file = files.write("fields.dat", "HEAD" + record_1 + record_2);
  // The offsets are given in descending order on purpose of the check: columns follow the command
  // line, not the record, so 2.5 from offset 8 is printed before 1 from offset 2. The list also
  // uses both spellings of an option's value, separate and after an equals sign.
  const std::vector<std::string> layout = {"--record", "14", "--skip=4", "--at", "8", "--at", "2"};
  // Puts the layout between the command and a case's own arguments, so options and file names can
  // both be added at the end.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = {"decode"};
    arguments.insert(arguments.end(), layout.begin(), layout.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  EXPECT_EQ(real48(with({file})), exited(0, "2.5\t1\n-0.5\t0.1\n"));
  // The same file is named twice to show that the header skip and the count start over for each
  // file: one line comes from each, not one in total.
  EXPECT_EQ(real48(with({"--delimiter", ", ", "--count", "1", file, file})),
            exited(0, "2.5, 1\n2.5, 1\n"));
  // A lone dash stands for standard input. The hexadecimal form keeps the bytes in file order, so
  // 82 00 00 00 00 20 becomes 0x820000000020.
  EXPECT_EQ(real48(with({"--hex", "-"}), testing_support::file_input("HEAD" + record_1)),
            exited(0, "0x820000000020\t0x810000000000\n"));
  EXPECT_EQ(real48({"decode", "--double", "-"},
                   testing_support::pipe_input({bytes_of({"7d cd cc cc cc 4c"})})),
            exited(0, "0.10000000000002274\n"));
}

TEST(Decode, DataThatDoesNotFitTheLayout) {
  Files files;
  const std::string one = bytes_of({"81 00 00 00 00 00"});
  // The length 3 is passed explicitly, because a plain C string would end at the first zero byte.
  // With two whole records before it the file has 15 bytes, and the cut record starts at byte 12.
  const std::string cut = files.write("cut.dat", one + one + std::string("\x81\x00\x00", 3));
  const std::string empty = files.write("empty.dat", "");
  const std::string missing = files.path("missing.dat");
  struct Row {
    std::vector<std::string> arguments;
    Outcome expected;
  };
  // Whole records ahead of a fault are still written. With --count 2 the run ends before the cut
  // record and succeeds, and an empty file is no error but zero records.
  const std::vector<Row> rows = {
      {{"decode", cut},
       exited(1, "1\n1\n",
              "real48: " + cut + ": byte 12: the last record is cut off: 3 of 6 bytes\n")},
      {{"decode", "--skip", "20", cut},
       exited(
           1, "",
           "real48: " + cut + ": byte 0: the data ends inside the header of 20 bytes, after 15\n")},
      {{"decode", "--count", "2", cut}, exited(0, "1\n1\n")},
      {{"decode", empty}, exited(0)},
      // The run stops at the first file that fails.
      {{"decode", empty, missing, cut},
       exited(1, "", "real48: " + missing + ": No such file or directory\n")},
      {{"decode", files.path("")},
       exited(1, "", "real48: " + files.path("") + ": Is a directory\n")},
  };
  for (const Row& row : rows) EXPECT_EQ(real48(row.arguments), row.expected) << row.arguments[1];
}

TEST(Decode, StrictMakesAValueWithoutANumeralAnError) {
  // The middle record, at byte 6, is a zero with a stray last byte. Strict mode stops there with
  // the first line already written; without it the run goes on, writes the raw bytes and ends with
  // status 0.
  const std::string data =
      bytes_of({"81 00 00 00 00 00", "00 00 00 00 00 80", "81 00 00 00 00 00"});
  EXPECT_EQ(
      real48({"decode", "--strict"}, testing_support::file_input(data)),
      exited(
          1, "1\n",
          "real48: standard input: byte 6: no numeral reads back into these bytes (--strict)\n"));
  EXPECT_EQ(
      real48({"decode"}, testing_support::file_input(data)),
      exited(0, "1\n0x000000000080\n1\n",
             "real48: standard input: byte 6: 1 value has no numeral that reads back into its "
             "bytes; written as 0x and the bytes, the first here\n"));
  // The line stops whole: the columns before the value stay unwritten as well.
  const std::string pairs = bytes_of(
      {"81 00 00 00 00 00", "81 00 00 00 00 00", "81 00 00 00 00 00", "00 00 00 00 00 80"});
  // The bad value is the second column of the second record, so its byte is 12 + 6 = 18, the place
  // of the value and not of its record.
  EXPECT_EQ(real48({"decode", "--strict", "--record", "12", "--at", "0", "--at", "6"},
                   testing_support::file_input(pairs)),
            exited(1, "1\t1\n",
                   "real48: standard input: byte 18: no numeral reads back into these bytes "
                   "(--strict)\n"));
}

TEST(Encode, MalformedLinesStopTheRunAfterWholeRecords) {
  Files files;
  const std::string file = files.write("numerals.txt", "1\n\n2.5\r\n  1.5x \n3\n");
  const std::string one_and_two_and_a_half = bytes_of({"81 00 00 00 00 00", "82 00 00 00 00 20"});
  EXPECT_EQ(real48({"encode", file}),
            exited(1, one_and_two_and_a_half, "real48: " + file + ":4: no numeral: '1.5x'\n"));
  struct Row {
    std::string line;
    std::string reason;
  };
  // The numeric rows lie just past a limit: 1e64 exceeds the exponent limit of 63, and 0e39 has a
  // scale of 39 against 38 although its value is zero. The last row has 4095 zeros, a 1 and a CR,
  // which makes 4097 bytes.
  const std::vector<Row> rows = {
      {"1e64", "exponent out of range (-63 to 63)"},
      {"0e39", "scale out of range (the exponent less the digits after the point, -74 to 38)"},
      {"2e38", "too large (above 1.7014118346e38)"},
      {"0x12", "0x takes exactly twelve hexadecimal digits"},
      {std::string(5000, '1'), "line longer than 4096 bytes"},
      // Numerals that the reader takes, on lines past the limit; its CR counts.
      {with_zeros("", 5000) + "1", "line longer than 4096 bytes"},
      {with_zeros("", 4095) + "1\r", "line longer than 4096 bytes"},
  };
  for (const Row& row : rows) {
    const Outcome outcome =
        real48({"encode"}, testing_support::file_input("1\n" + row.line + "\n"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, bytes_of({"81 00 00 00 00 00"}));
    // The message is compared only up to the quoted numeral, so the rows need not repeat lines of
    // thousands of characters.
    EXPECT_EQ(outcome.error.substr(0, outcome.error.find(": '")),
              "real48: standard input:2: " + row.reason);
  }
  // A line of 4096 bytes is within the limit; spaces and a CR around a numeral are no part of it.
  EXPECT_EQ(real48({"encode"}, testing_support::file_input(with_zeros("", 4095) + "1\n 2 \r\n")),
            exited(0, bytes_of({"81 00 00 00 00 00", "82 00 00 00 00 00"})));
  // --nearest rounds once; a numeral beyond the reader's limits is no error.
  EXPECT_EQ(
      real48({"encode", "--nearest"}, testing_support::file_input("123456789012345678\n1e-300\n")),
      exited(0, bytes_of({"b9 18 d3 a5 4d 5b", "00 00 00 00 00 00"})));
}

TEST(Output, ARefusedStandardOutputIsStatusOneWithAMessage) {
  const std::string record = bytes_of({"81 00 00 00 00 00"});
  struct Row {
    OutputKind output;
    const char* cause;
  };
  const Row rows[] = {
      {OutputKind::closed, "Bad file descriptor"},
      {OutputKind::full_device, "No space left on device"},
      {OutputKind::pipe_without_reader, "Broken pipe"},
  };
  // Each of the three commands has to notice the refusal itself. The broken pipe row also requires
  // a normal exit with status 1, so the converter must not be ended by SIGPIPE.
  for (const Row& row : rows) {
    const std::string message = std::string("real48: standard output: ") + row.cause + "\n";
    EXPECT_EQ(real48({"decode"}, testing_support::file_input(record), row.output),
              exited(1, "", message));
    EXPECT_EQ(real48({"encode"}, testing_support::file_input("1\n"), row.output),
              exited(1, "", message));
    EXPECT_EQ(real48({"show", "1"}, testing_support::null_input(), row.output),
              exited(1, "", message));
  }
}

// The refusal has status 2, as the usage errors do, and comes with no output at all, not even for
// a valid numeral.
TEST(Terminal, EncodeRefusesToWriteBinaryThere) {
  const Outcome outcome =
      real48({"encode"}, testing_support::file_input("1\n"), OutputKind::terminal);
  EXPECT_EQ(outcome, exited(2, "",
                            "real48: encode writes binary records: redirect standard output to a "
                            "file or a pipe\n"));
}

TEST(Terminal, ProgressLineOnlyWhenStandardErrorIsATerminal) {
  Files files;
  // A sparse file of 100 MiB, all but its last record skipped as a header: read in full, little
  // written.
  const std::string file = files.path("large.dat");
  constexpr std::uintmax_t SIZE = std::uintmax_t{100} << 20;
  { std::ofstream(file, std::ios::binary) << ""; }
  // Growing the file fills it with zero bytes without writing them. The last six bytes are
  // therefore a zero record, which decodes to 0.
  fs::resize_file(file, SIZE);
  // Skipping all but six bytes leaves exactly one record after the header.
  const std::vector<std::string> arguments = {"decode", "--skip", std::to_string(SIZE - 6), file};
  const Outcome watched =
      real48(arguments, testing_support::null_input(), OutputKind::pipe, ErrorKind::terminal);
  EXPECT_EQ(watched.status, 0);
  EXPECT_EQ(watched.output, "0\n");
  // Only the halfway mark is looked for, since the other steps shown are not fixed by this test.
  EXPECT_NE(watched.error.find("real48: " + file + ": 50%"), std::string::npos);
  EXPECT_EQ(watched.error.back(), '\r');  // the line is cleared at the end
  // The same command with standard error going to a file is the counterpart: same output, no
  // progress line.
  EXPECT_EQ(real48(arguments), exited(0, "0\n"));
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
  const Outcome help = real48({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: real48 decode")) << help.output;
  std::istringstream help_lines(help.output);
  // Keeps the help within 80 columns, counted in bytes.
  for (std::string line; std::getline(help_lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(real48({"encode", "--help"}), help);
  // The version macro has to be a string literal, because it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(real48({"--version"}), exited(0, "real48 " LAGTERM_VERSION "\n"));
  const std::string try_help = "Try 'real48 --help' for more information.\n";
  // Some rows hold a rule. The -1 after --count is taken as its value and not as an unknown
  // option, and a value at offset 5 would end at byte 11 of a 10-byte record.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{}, "a command is needed: decode, encode or show"},
      {{"convert"}, "unknown command 'convert': decode, encode or show"},
      {{"decode", "--exat"}, "unknown option '--exat'"},
      {{"decode", "-x"}, "unknown option '-x'"},
      {{"encode", "--exact"}, "option '--exact' is for decode"},
      {{"decode", "--nearest"}, "option '--nearest' is for encode"},
      {{"decode", "--exact", "--hex"}, "only one of --exact, --double and --hex"},
      {{"decode", "--record"}, "option '--record' needs a number"},
      {{"decode", "--count", "-1"}, "option '--count': '-1' is no number"},
      {{"decode", "--record", "10", "--at", "5"}, "a value at that offset does not fit the record"},
      {{"decode", "--record", "5"}, "a record is at least 6 bytes"},
      {{"decode", "--strict=yes"}, "option '--strict' takes no value"},
      {{"show"}, "show needs a value"},
  };
  // Every usage error gives status 2, nothing on standard output, and two lines of diagnostics:
  // the cause and the pointer to the help.
  for (const auto& [arguments, text] : rows) {
    EXPECT_EQ(real48(arguments), exited(2, "", "real48: " + text + "\n" + try_help)) << text;
  }
  // After "--" a name that looks like an option is a file.
  EXPECT_EQ(real48({"decode", "--", "--help"}).error,
            "real48: --help: No such file or directory\n");
}

TEST(Show, ReportsEveryValueAndFailsOnlyForTheBadOnes) {
  // The bad value stands between two good ones, so the report of the third proves that show
  // carries on, unlike encode, which stops at the first bad line. The status still ends as 1.
  const Outcome outcome = real48({"show", "1", "1.5x", "0x810000000000"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "real48: show: '1.5x': no numeral\n");
  EXPECT_TRUE(outcome.output.starts_with("1\n  digits    1,")) << outcome.output;
  // The two newlines before the third value check the blank line between reports; the failed value
  // leaves nothing there.
  EXPECT_NE(outcome.output.find("\n\n0x810000000000\n  bytes     81 00 00 00 00 00\n"),
            std::string::npos);
}

// ---- The documented examples --------------------------------------------------------------------

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
  // string, which the caller notices because no examples are found in it.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A roff line as the reader sees it: font changes dropped, escapes turned into their characters.
std::string plain_roff(std::string line) {
  // The escapes are replaced in this order, with the one for the backslash last. Were it first,
  // the backslash it yields could join the next letters into a font change and be dropped.
  const std::vector<std::pair<std::string, std::string>> escapes = {
      {"\\fB", ""},   {"\\fP", ""},   {"\\fI", ""}, {"\\fR", ""},  {"\\-", "-"},
      {"\\(aq", "'"}, {"\\(ha", "^"}, {"\\&", ""},  {"\\e", "\\"},
  };
  for (const auto& [from, to] : escapes) {
    // The search resumes after the replacement, so text just produced is not replaced again: \ee
    // becomes \e and stays so. An empty replacement resumes at the same place, which catches
    // escapes that follow each other directly.
    for (std::size_t at = line.find(from); at != std::string::npos;
         at = line.find(from, at + to.size())) {
      line.replace(at, from.size(), to);
    }
  }
  return line;
}

// The arguments start with the subcommand, ready to be passed to the converter, and the output has
// a newline after every line, the last included.
struct Example {
  std::vector<std::string> arguments;
  std::string output;
};

// Every "$ real48 show ..." in the text's example blocks, with the lines that follow it up to the
// block's end or the next command.
std::vector<Example> show_examples(const std::string& text, const std::string& begin,
                                   const std::string& end, bool roff) {
  // A scan with two states, outside and inside a block. The marker lines must match whole, so a
  // fence for another language does not open a block.
  std::vector<Example> examples;
  std::istringstream lines(text);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (roff) line = plain_roff(line);
    if (!inside) {
      inside = line == begin;
      continue;
    }
    if (line == end) {
      inside = false;
      continue;
    }
    if (line.starts_with("$ ")) {
      // Every command gets an entry, even one that is not tested. It collects that command's
      // output, which would otherwise be added to the example before it, and is erased at the end
      // for having no arguments.
      examples.push_back({});
      if (!line.starts_with("$ real48 show ")) continue;
      std::istringstream words(line.substr(std::string("$ real48 ").size()));
      // Words are split at white space alone, with no shell quoting, so a documented example must
      // not rely on quotes.
      for (std::string word; words >> word;) examples.back().arguments.push_back(word);
    } else if (!examples.empty()) {
      examples.back().output += line + "\n";
    }
  }
  std::erase_if(examples, [](const Example& example) { return example.arguments.empty(); });
  return examples;
}

TEST(Show, TheExamplesOfTheReadmeAndTheManualPage) {
  const std::vector<Example> readme =
      show_examples(read_file(SOURCE_DIR "/README.md"), "```console", "```", false);
  const std::vector<Example> manual =
      show_examples(read_file(SOURCE_DIR "/man/real48.1"), ".EX", ".EE", true);
  // Without these two checks a renamed file or a changed block marker would leave nothing to loop
  // over, and the test would pass without running any example.
  EXPECT_FALSE(readme.empty());
  EXPECT_FALSE(manual.empty());
  for (const std::vector<Example>* examples : {&readme, &manual}) {
    for (const Example& example : *examples) {
      EXPECT_EQ(real48(example.arguments), exited(0, example.output)) << example.arguments.back();
    }
  }
}

}  // namespace
