#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Runs a built program as a real child process (fork and exec, no shell) with its standard input
// and output bound to files, pipes, a pseudo-terminal or broken descriptors, and collects how it
// ended and what it wrote. Every wait is bounded by the run's deadline; a child still running
// then is killed, so no test can hang.
namespace testing_support {

// Where the child's standard input comes from.
enum class InputKind : std::uint8_t {
  file,         // a temporary file holding the pieces, joined
  pipe,         // a pipe: each piece is written once the child waits for more, then it is closed
  terminal,     // the pseudo-terminal: each piece is typed once the child waits for a line
  closed,       // descriptor 0 closed
  directory,    // a directory opened for reading
  null_device,  // /dev/null
};

// Where the child's standard output goes.
enum class OutputKind : std::uint8_t {
  file,                 // a temporary file, read back after the run
  pipe,                 // a pipe, collected while the child runs
  terminal,             // the pseudo-terminal (the same one as the input when that is a terminal)
  full_device,          // /dev/full: every write fails with ENOSPC
  closed,               // descriptor 1 closed
  pipe_without_reader,  // a pipe whose reading end is already closed: every write fails
  full_pipe,            // a pipe filled to capacity before the start: a write blocks until the
                        // harness reads, which it does only once the child has ended or in
                        // finish(); the filler is not part of the collected output
};

// Where the child's standard error goes.
enum class ErrorKind : std::uint8_t {
  file,      // a temporary file, read back after the run
  terminal,  // the pseudo-terminal; when standard output is the terminal too, both land in output
};

// Keys as a user types them at the terminal. Enter sends CR; the terminal (ICRNL) delivers the
// line ended by LF, as a real one does.
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view CTRL_C = "\x03";
inline constexpr std::string_view CTRL_D = "\x04";

// Sets the terminal `fd` up as a user's, without echo and without output processing, so that
// the master side shows only what was written, as it was written.
void configure_terminal(int fd);

struct Input {
  InputKind kind = InputKind::null_device;
  std::vector<std::string> pieces;
  // O_NONBLOCK on the child's standard input, as if inherited so from its parent.
  bool nonblocking = false;
  // Sent once the pieces are in and the child waits for more, instead of ending a pipe's input:
  // a signal from elsewhere that meets the child blocked on its input.
  int signal_when_waiting = 0;
};

Input file_input(std::string content);
Input pipe_input(std::vector<std::string> pieces);
Input typed_input(std::vector<std::string> pieces);
Input closed_input();
Input directory_input();
Input null_input();
Input nonblocking(Input input);
Input then_signal(Input input, int signal_number);

struct Limits {
  std::optional<rlim_t> file_size;  // RLIMIT_FSIZE of the child, in bytes
};

struct ProcessSetup {
  Input input;
  OutputKind output = OutputKind::pipe;
  Limits limits;
  ErrorKind error = ErrorKind::file;
  // The command-line arguments after the program's name.
  std::vector<std::string> arguments;
  // For the whole run, from the start to the collected outcome.
  std::chrono::milliseconds timeout{10'000};
};

struct Outcome {
  enum class Ending : std::uint8_t { exited, killed_by_signal, timed_out };
  Ending ending = Ending::exited;
  int status = 0;  // the exit status, or the signal that ended the child
  // What reached standard output when it is a file, a pipe or the terminal; empty otherwise.
  std::string output;
  // What reached standard error, collected as standard output is.
  std::string error;

  bool operator==(const Outcome&) const = default;
};

Outcome exited(int status, std::string output = {}, std::string error = {});
Outcome killed_by(int signal_number);

// Bytes with the control characters spelled out, for readable failure messages.
std::string printable(std::string_view bytes);
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// A child started with its descriptors in place. The pieces of the setup's input are not fed by
// the constructor: run_program does that, or a test drives the child itself.
class RunningProgram {
 public:
  RunningProgram(const std::string& path, const ProcessSetup& setup);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }

  // Waits until the child is blocked waiting for standard input (in a read of descriptor 0, or
  // polling for it when the descriptor is non-blocking). False when it ended, or at the deadline.
  bool wait_until_waiting_for_input();

  // Waits until the child is blocked writing to standard output, without reading any of it.
  // False when it ended, or at the deadline.
  bool wait_until_blocked_writing();

  // Sends bytes to the input pipe, or types them at the terminal, once the child waits for
  // input, and then waits until that read has returned, so that the next piece arrives in a read
  // of its own. False when the child ended before it could take them, or at the deadline.
  bool send_when_waiting(std::string_view bytes);

  // Ends the input pipe: the child's next read delivers nothing.
  void close_input();

  void send_signal(int signal_number) const;

  // Waits until the child has taken a signal sent to it: the kernel no longer holds it pending.
  // A blocked write that is woken by the harness draining its pipe may finish before it sees the
  // signal, so a test that means the signal to meet the write waits for this before it drains.
  bool wait_until_signal_taken(int signal_number);

  // Collects output from the pipe or the terminal until it contains `expected`, the child ends,
  // or the deadline passes; returns everything collected so far.
  const std::string& read_output_until(std::string_view expected);

  // Waits for the child to end (killing it at the deadline) and collects the rest of its output.
  Outcome finish();

 private:
  void release();
  bool exited_unreaped() const;
  bool past_deadline() const;
  void drain_output();
  std::optional<long> completed_reads() const;
  void pause() const;

  std::chrono::steady_clock::time_point deadline_;
  InputKind input_kind_;
  OutputKind output_kind_;
  ErrorKind error_kind_;
  pid_t pid_ = -1;
  bool finished_ = false;
  int input_writer_ = -1;   // the pipe's writing end, or the terminal's master side
  int output_reader_ = -1;  // the pipe's reading end, or the terminal's master side
  int output_file_ = -1;    // the temporary output file, read back at the end
  std::size_t filler_ = 0;  // the bytes a full pipe held before the start
  int error_reader_ = -1;   // the terminal's master side, when only standard error is the terminal
  int error_file_ = -1;     // the temporary error file, read back at the end
  int terminal_ = -1;       // the master side of the pseudo-terminal
  // The child's side, held open here too: the child's last bytes then stay readable on the master
  // side after it exits, instead of racing the terminal's hang-up.
  int terminal_child_ = -1;
  std::string output_;
  std::string error_;
};

// Starts the program, feeds the input pieces, closes an input pipe (or sends the signal) and
// collects the outcome.
Outcome run_program(const std::string& path, const ProcessSetup& setup);

// One row of a table of runs: which program, how it is connected, and how it must end.
struct ProgramCase {
  std::string name;  // a test name: letters, digits and underscores
  std::string program;
  Input input;
  OutputKind output = OutputKind::pipe;
  Limits limits;
  Outcome expected;
};

Outcome run_case(const ProgramCase& row);

// Keeps gtest from printing a row as raw bytes.
void PrintTo(const ProgramCase& row, std::ostream* out);

}  // namespace testing_support
