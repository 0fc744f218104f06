// Both built programs as real processes, for what a user of Unix tools expects of them: --help
// and --version, every other command line ignored, and the hint on standard error when a failed
// run read lines ended by LF alone.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"

namespace {

using namespace testing_support;

struct Program {
  std::string name;
  std::string path;
  std::string position;  // a third line that makes the term 55 with lags 1 and 2
  std::string segment;

  std::string input() const { return "1\r\n2\r\n" + position + "\r\n"; }
};

const Program LAGTERM{"lagterm", LAGTERM_PATH, "10", "0001"};
const Program LAGTERM_REAL{"lagterm_real", LAGTERM_REAL_PATH, "9.5", "0002"};
const std::vector<Program> PROGRAMS = {LAGTERM, LAGTERM_REAL};

const std::string HINT =
    "hint: lines end in CR LF here, not LF alone; convert a file: sed 's/$/\\r/' FILE\n";

std::string command_name(const Program& program) {
  return program.name == "lagterm" ? "lagterm" : "lagterm-real";
}

ProcessSetup setup_of(std::vector<std::string> arguments, Input input, OutputKind output,
                      ErrorKind error = ErrorKind::file, Limits limits = {}) {
  ProcessSetup setup;
  setup.input = std::move(input);
  setup.output = output;
  setup.error = error;
  setup.limits = limits;
  setup.arguments = std::move(arguments);
  return setup;
}

Outcome run(const Program& program, std::vector<std::string> arguments, Input input,
            OutputKind output = OutputKind::pipe, ErrorKind error = ErrorKind::file,
            Limits limits = {}) {
  return run_program(program.path,
                     setup_of(std::move(arguments), std::move(input), output, error, limits));
}

// The usage text names what the program reads and its manual page, and its example, run as it
// stands through the shell, prints what it says. Standard input is closed: a program that tried
// to read it would fail with code 6.
TEST(CommandLine, HelpPrintsAUsageTextWhoseExampleWorks) {
  for (const Program& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    const std::string command = command_name(program);
    const Outcome help = run(program, {"--help"}, closed_input());
    ASSERT_EQ(help.ending, Outcome::Ending::exited);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.error, "");
    EXPECT_EQ(help.output.rfind("Usage: " + command + " < INPUT\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("Manual page: man " + command + "\n"), std::string::npos);
    EXPECT_EQ(help.output.back(), '\n');
    EXPECT_EQ(help.output.find('\r'), std::string::npos) << "Unix line ends, for pagers and grep";

    const std::string marker = "  printf ";
    const std::size_t start = help.output.find(marker);
    ASSERT_NE(start, std::string::npos) << "no example";
    std::string example = help.output.substr(start + 2, help.output.find('\n', start) - start - 2);
    const std::size_t comment = example.find("    # ");
    ASSERT_NE(comment, std::string::npos);
    const std::string promised = example.substr(comment + 6, 2);
    example.erase(comment);
    const std::string pipe = "| " + command;
    ASSERT_NE(example.find(pipe), std::string::npos) << example;
    example.replace(example.find(pipe), pipe.size(), "| " + program.path);
    ProcessSetup shell;
    shell.arguments = {"-c", example};
    EXPECT_EQ(run_program("/bin/sh", shell), exited(0, promised + "\r\n")) << example;
  }
}

TEST(CommandLine, VersionPrintsNameAndVersion) {
  for (const Program& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    EXPECT_EQ(run(program, {"--version"}, closed_input()),
              exited(0, command_name(program) + " " LAGTERM_VERSION "\n"));
  }
}

// An answer that cannot be written is no success, and ends with the code a run would end with,
// never by a signal: a pipe without a reader and a file size limit are signals unless ignored.
TEST(CommandLine, AnswerThatCannotBeWrittenFails) {
  struct Refusal {
    const char* name;
    OutputKind output;
    Limits limits;
    int status;
  };
  const std::vector<Refusal> refusals = {
      {"/dev/full", OutputKind::full_device, {}, 101},
      {"pipe without a reader", OutputKind::pipe_without_reader, {}, 101},
      {"file size limit 0", OutputKind::file, {.file_size = 0}, 101},
      {"standard output closed", OutputKind::closed, {}, 6},
  };
  for (const Program& program : PROGRAMS) {
    for (const char* option : {"--help", "--version"}) {
      for (const auto& [name, output, limits, status] : refusals) {
        SCOPED_TRACE(program.name + " " + option + ", " + name);
        EXPECT_EQ(run(program, {option}, closed_input(), output, ErrorKind::file, limits),
                  exited(status));
      }
    }
  }
}

// The interrupt key while the answer waits for a pipe that is full ends it as it ends a run.
TEST(CommandLine, InterruptWhileTheAnswerWaitsEndsWith255) {
  for (const Program& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    RunningProgram child(program.path, setup_of({"--help"}, closed_input(), OutputKind::full_pipe));
    ASSERT_TRUE(child.wait_until_blocked_writing());
    child.send_signal(SIGINT);
    ASSERT_TRUE(child.wait_until_signal_taken(SIGINT));
    EXPECT_EQ(child.finish(), exited(255));
  }
}

// Only the two options, each alone, are answered; every other command line runs the program on
// its standard input as if it had none.
TEST(CommandLine, EveryOtherCommandLineIsIgnored) {
  const std::vector<std::vector<std::string>> ignored = {
      {"-h"},          {"-V"},          {"--HELP"}, {"--help="}, {"--help", "--version"},
      {"--help", "x"}, {"x", "--help"}, {""},       {"--"},      {"numbers.txt"},
  };
  for (const Program& program : PROGRAMS) {
    for (const auto& arguments : ignored) {
      SCOPED_TRACE(program.name + " " + testing::PrintToString(arguments));
      EXPECT_EQ(run(program, arguments, file_input(program.input())), exited(0, "55\r\n"));
    }
  }
}

struct HintCase {
  std::string name;
  const Program* program;
  std::string input;
  OutputKind output;
  ErrorKind error;
  Outcome expected;
};

void PrintTo(const HintCase& row, std::ostream* out) {
  *out << row.name;
}

std::vector<HintCase> hint_rows() {
  std::vector<HintCase> rows;
  for (const Program* program : {&LAGTERM, &LAGTERM_REAL}) {
    // Read as one line: A = 1, B and the position 0, so the output statement fails.
    const std::string unix_lines = "1\n2\n" + program->position + "\n";
    const std::string output_site = program == &LAGTERM ? "0005" : "0006";
    const std::string range_check =
        "Runtime error 201 at " + program->segment + ":" + output_site + ".\r\n";
    const auto row = [&](const char* name, std::string input, OutputKind output, ErrorKind error,
                         Outcome expected) {
      rows.push_back({program->name + "_" + name, program, std::move(input), output, error,
                      std::move(expected)});
    };
    // The message and the status stay as they are; the hint goes to the terminal on its own.
    row("lf_lines_error_terminal", unix_lines, OutputKind::file, ErrorKind::terminal,
        exited(201, range_check, HINT));
    row("lf_lines_error_file", unix_lines, OutputKind::file, ErrorKind::file,
        exited(201, range_check));
    row("crlf_lines_run_error", "1\r\n2\r\n-5\r\n", OutputKind::file, ErrorKind::terminal,
        exited(201, range_check));
    // The last line ended by LF alone still reads its number.
    row("lf_after_last_number_success", "1\r\n2\r\n" + program->position + "\n", OutputKind::file,
        ErrorKind::terminal, exited(0, "55\r\n"));
  }
  // As at a shell prompt with the input redirected from a file: the hint follows the message.
  rows.push_back({"lagterm_lf_lines_all_on_the_terminal", &LAGTERM, "1\n2\n10\n",
                  OutputKind::terminal, ErrorKind::terminal,
                  exited(201, "Runtime error 201 at 0001:0005.\r\n" + HINT)});
  // An LF that ended no line but had no text after it played no part in the failure.
  rows.push_back({"lagterm_lf_after_last_number_fill_fails", &LAGTERM, "1\r\n2\r\n1001\n",
                  OutputKind::file, ErrorKind::terminal,
                  exited(201, "Runtime error 201 at 0001:0004.\r\n")});
  rows.push_back({"lagterm_lf_on_blank_line_after_malformed_line", &LAGTERM, "1\r\nx\r\n\n",
                  OutputKind::file, ErrorKind::terminal,
                  exited(106, "Runtime error 106 at 0001:0002.\r\n")});
  return rows;
}

class LineEndHint : public testing::TestWithParam<HintCase> {};

TEST_P(LineEndHint, OnStandardErrorOnlyAtATerminalAfterARunTimeError) {
  const HintCase& row = GetParam();
  EXPECT_EQ(run(*row.program, {}, file_input(row.input), row.output, row.error), row.expected);
}

std::string row_name(const testing::TestParamInfo<HintCase>& row) {
  return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(e2e, LineEndHint, testing::ValuesIn(hint_rows()), row_name);

}  // namespace
