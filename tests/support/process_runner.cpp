/*
 * Runs a program as a child process with chosen kinds of standard input, output and error, and
 * reports how it ended and what it wrote. The constructor prepares the descriptors, forks and
 * waits for the exec; the waiting and sending methods then watch the child through /proc, and
 * finish() reaps it and builds the Outcome. The loops that watch the child stop at one deadline
 * set at construction. Until finish() or the destructor reaps the child, it stays waitable, so its
 * pid remains valid for /proc and for signals. run_program() puts these steps in order.
 */
#include "process_runner.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace testing_support {

Input file_input(std::string content) {
  return {InputKind::file, {std::move(content)}, false, 0};
}
// Each piece is written on its own, once the child waits for input, so the child meets them as
// separate reads.
Input pipe_input(std::vector<std::string> pieces) {
  return {InputKind::pipe, std::move(pieces), false, 0};
}
Input typed_input(std::vector<std::string> pieces) {
  return {InputKind::terminal, std::move(pieces), false, 0};
}
// Descriptor 0 does not exist in the child, so a read of it fails instead of reporting end of
// file.
Input closed_input() {
  return {InputKind::closed, {}, false, 0};
}
Input directory_input() {
  return {InputKind::directory, {}, false, 0};
}
Input null_input() {
  return {InputKind::null_device, {}, false, 0};
}
// Changes its own copy, so it can wrap what the functions above return. On a closed input it has
// no effect, as there is no descriptor to set.
Input nonblocking(Input input) {
  input.nonblocking = true;
  return input;
}
// The signal goes out once the pieces are sent and the child waits again; run_program() then
// leaves the input open. Zero stands for no signal.
Input then_signal(Input input, int signal_number) {
  input.signal_when_waiting = signal_number;
  return input;
}

Outcome exited(int status, std::string output, std::string error) {
  return {Outcome::Ending::exited, status, std::move(output), std::move(error)};
}
Outcome killed_by(int signal_number) {
  return {Outcome::Ending::killed_by_signal, signal_number, {}, {}};
}

// Escapes to printable ASCII on one line: a CR LF shows as \r\n, a tab as \x09, and quotes and
// backslashes get a backslash in front.
std::string printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, 0xFF would be passed on as -1 and print as eight hex digits; as an
    // unsigned char it prints as \xFF.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Backslash, x, two hex digits and the terminating null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  switch (outcome.ending) {
    case Outcome::Ending::exited:
      out << "exited with status " << outcome.status;
      break;
    case Outcome::Ending::killed_by_signal:
      out << "killed by signal " << outcome.status;
      break;
    case Outcome::Ending::timed_out:
      out << "still running at the deadline";
      break;
  }
  out << ", output \"" << printable(outcome.output) << '"';
  if (!outcome.error.empty()) out << ", standard error \"" << printable(outcome.error) << '"';
  return out;
}

void PrintTo(const ProgramCase& row, std::ostream* out) {
  *out << row.name << " (expected: " << row.expected << ')';
}

namespace {

// Reads errno, so nothing that may change it can come between the failed call and this one.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int checked(int result, const char* what) {
  if (result < 0) fail(what);
  return result;
}

// Adds to the status flags already set. They belong to the open file description, so every
// duplicate of the descriptor, the child's included, sees the change.
void set_flags(int fd, int flags) {
  checked(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | flags), "fcntl");
}

// A file that lives only as long as its descriptor.
int anonymous_file() {
  const char* directory = std::getenv("TMPDIR");
  std::string name = std::string(directory != nullptr ? directory : "/tmp") + "/e2e-XXXXXX";
  // mkostemp writes the chosen name over the X's, so the unlink below removes the file just made.
  const int fd = checked(::mkostemp(name.data(), O_CLOEXEC), "mkostemp");
  ::unlink(name.c_str());
  return fd;
}

// Goes on after short writes and interruptions. With SIGPIPE ignored by the constructor, a pipe
// without a reader shows up here as an error from write.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // a reader that has gone is the child's business, not the harness's
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The child wrote through the same file description and moved its position to the end; pread with
// an offset of its own starts at byte 0 regardless.
std::string read_rest_of_file(int fd) {
  std::string content;
  char chunk[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
    if (n <= 0) return content;
    content.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

// Resetting the caller's variable to -1 makes a second close of it do nothing, rather than hit a
// descriptor number that has been reused.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A file that cannot be opened or read gives an empty string, which the callers take as the kernel
// not saying.
std::string proc_file(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The syscall the child is blocked in, with its first argument; none when the kernel won't say,
// and the number -1 when the child runs or the line cannot be read.
struct Syscall {
  long number = -1;
  unsigned long first_argument = 0;
};

std::optional<Syscall> blocked_in(pid_t pid) {
  const std::string line = proc_file(pid, "syscall");
  if (line.empty()) return std::nullopt;
  Syscall call;
  // A line such as "0 0x0 ..." gives number 0 and argument 0. The word "running" converts nothing
  // and gives the default, whose -1 matches no syscall.
  if (std::sscanf(line.c_str(), "%ld %lx", &call.number, &call.first_argument) != 2)
    return Syscall{};
  return call;
}

// Whether the child is blocked in a write to standard output. Empty when the kernel won't say.
std::optional<bool> blocked_writing(pid_t pid) {
  const std::optional<Syscall> call = blocked_in(pid);
  if (!call) return std::nullopt;
  // Only write itself counts: a child blocked in writev is reported as not writing.
  return call->number == SYS_write && call->first_argument == 1;
}

// Whether the syscall the child is blocked in waits for standard input: a read of descriptor 0,
// or the poll that a non-blocking descriptor makes it wait in. Empty when the kernel won't say.
std::optional<bool> blocked_on_input(pid_t pid) {
  const std::optional<Syscall> call = blocked_in(pid);
  if (!call) return std::nullopt;
  if (call->number == SYS_read) return call->first_argument == 0;
  // The first argument of these calls is no descriptor, so whatever they wait for is taken to be
  // standard input.
  switch (call->number) {
#ifdef SYS_poll
    // Some architectures have only the newer ppoll and pselect6.
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
      return true;
    default:
      return false;
  }
}

char process_state(pid_t pid) {
  const std::string stat = proc_file(pid, "stat");
  // The state letter follows the command name, which stands in parentheses and may itself hold
  // one: in "12 (a) b) S 1" only the last ')' leads to the S.
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);
// Without read counts from /proc, how long a child blocked on input is left to settle.
constexpr auto SETTLE = std::chrono::milliseconds(50);

}  // namespace

// The terminal in canonical mode with the interrupt key on, as a user's is, but without echo,
// so that the master side shows only what the program wrote, and without output processing
// (OPOST), so that the program's own CR LF arrives as written instead of ONLCR turning its LF
// into one more CR LF.
void configure_terminal(int fd) {
  termios mode{};
  checked(::tcgetattr(fd, &mode), "tcgetattr");
  // A typed CR reaches the program as LF, as the Enter key's does.
  mode.c_iflag |= ICRNL;
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag |= ICANON | ISIG;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE);
  // Byte 0x03 written to the master raises SIGINT in the foreground process group instead of
  // arriving as input.
  mode.c_cc[VINTR] = 0x03;
  // Byte 0x04 at the start of a line makes the child's read return 0. This is how typed input
  // ends, as close_input() leaves a terminal open.
  mode.c_cc[VEOF] = 0x04;
  checked(::tcsetattr(fd, TCSANOW, &mode), "tcsetattr");
}

RunningProgram::RunningProgram(const std::string& path, const ProcessSetup& setup)
    : deadline_(std::chrono::steady_clock::now() + setup.timeout),
      input_kind_(setup.input.kind),
      output_kind_(setup.output),
      error_kind_(setup.error) {
  // Writing a piece to a child that has already ended must not end the test process.
  static const bool sigpipe_ignored = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipe_ignored;

  std::vector<int> child_only;  // the child's descriptors, closed in the parent after the fork
  // One terminal serves whichever of the three descriptors ask for it.
  if (input_kind_ == InputKind::terminal || output_kind_ == OutputKind::terminal ||
      error_kind_ == ErrorKind::terminal) {
    checked(::openpty(&terminal_, &terminal_child_, nullptr, nullptr, nullptr), "openpty");
    ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal_child_, F_SETFD, FD_CLOEXEC);
    configure_terminal(terminal_child_);
    // drain() reads until nothing is left, so a blocking master would hang it.
    set_flags(terminal_, O_NONBLOCK);
  }

  // Staying at -1 means that the child starts with descriptor 0 closed.
  int child_input = -1;
  switch (input_kind_) {
    case InputKind::file: {
      child_input = anonymous_file();
      child_only.push_back(child_input);
      for (const std::string& piece : setup.input.pieces) write_all(child_input, piece);
      // The child shares this file position; left after the last byte written, it would give end
      // of file at once.
      checked(static_cast<int>(::lseek(child_input, 0, SEEK_SET)), "lseek");
      break;
    }
    case InputKind::pipe: {
      int ends[2];
      checked(::pipe2(ends, O_CLOEXEC), "pipe2");
      child_input = ends[0];
      child_only.push_back(child_input);
      input_writer_ = ends[1];
      break;
    }
    case InputKind::terminal:
      input_writer_ = terminal_;
      if (setup.input.nonblocking) {
        // A description of its own, so that the terminal as output stays blocking.
        char name[256];
        if (::ttyname_r(terminal_child_, name, sizeof name) != 0) fail("ttyname_r");
        // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
        child_input = checked(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC), "open terminal");
        child_only.push_back(child_input);
      } else {
        child_input = terminal_child_;
      }
      break;
    case InputKind::closed:
      break;
    case InputKind::directory:
      child_input = checked(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), "open /");
      child_only.push_back(child_input);
      break;
    case InputKind::null_device:
      child_input = checked(::open("/dev/null", O_RDONLY | O_CLOEXEC), "open /dev/null");
      child_only.push_back(child_input);
      break;
  }
  // For a pipe this touches the read end only; the parent's writes still block.
  if (setup.input.nonblocking && child_input >= 0) set_flags(child_input, O_NONBLOCK);

  int child_output = -1;
  switch (output_kind_) {
    case OutputKind::file:
      output_file_ = anonymous_file();
      child_output = output_file_;
      break;
    case OutputKind::pipe: {
      int ends[2];
      checked(::pipe2(ends, O_CLOEXEC), "pipe2");
      output_reader_ = ends[0];
      set_flags(output_reader_, O_NONBLOCK);
      child_output = ends[1];
      child_only.push_back(child_output);
      break;
    }
    case OutputKind::full_pipe: {
      int ends[2];
      checked(::pipe2(ends, O_CLOEXEC), "pipe2");
      output_reader_ = ends[0];
      set_flags(output_reader_, O_NONBLOCK);
      // The pipe is filled until a write would block. With a capacity of 64 KiB, sixteen pages go
      // in and filler_ ends at 65536, the number of bytes finish() cuts from the front of the
      // output.
      set_flags(ends[1], O_NONBLOCK);
      const std::string page(4096, 'f');
      for (;;) {
        const ssize_t n = ::write(ends[1], page.data(), page.size());
        if (n > 0) {
          filler_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          break;
        }
      }
      // The child's descriptor shares the file description: it must block as a pipe does.
      checked(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) & ~O_NONBLOCK), "fcntl");
      child_output = ends[1];
      child_only.push_back(child_output);
      break;
    }
    case OutputKind::terminal:
      output_reader_ = terminal_;
      child_output = terminal_child_;
      break;
    case OutputKind::full_device:
      // Every write to this device fails with ENOSPC.
      child_output = checked(::open("/dev/full", O_WRONLY | O_CLOEXEC), "open /dev/full");
      child_only.push_back(child_output);
      break;
    case OutputKind::closed:
      break;
    case OutputKind::pipe_without_reader: {
      int ends[2];
      // The read end is closed before the fork, so the child's first write already meets a pipe
      // without a reader.
      checked(::pipe2(ends, O_CLOEXEC), "pipe2");
      ::close(ends[0]);
      child_output = ends[1];
      child_only.push_back(child_output);
      break;
    }
  }

  int child_error = -1;
  switch (error_kind_) {
    case ErrorKind::file:
      error_file_ = anonymous_file();
      child_error = error_file_;
      break;
    case ErrorKind::terminal:
      // When output is on the terminal too, its reader takes everything, and both streams land in
      // output_ in the order written. A second reader would split them at random.
      if (output_kind_ != OutputKind::terminal) error_reader_ = terminal_;
      child_error = terminal_child_;
      break;
  }

  // Everything the child needs is prepared here: between fork and exec it may only make
  // async-signal-safe calls.
  int exec_error[2];
  // Tells a failed exec from a good one: success closes the write end through O_CLOEXEC and the
  // parent reads 0 bytes, while failure sends the child's errno.
  checked(::pipe2(exec_error, O_CLOEXEC), "pipe2");
  std::vector<std::string> words = {path};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  // These pointers lead into words, which must not change from here until the exec.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigset_t no_signals;
  sigemptyset(&no_signals);
  const std::optional<rlim_t> file_size = setup.limits.file_size;
  const int terminal_child = terminal_child_;

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::setsid();
    // Works only after setsid(), which leaves the child a session leader without a controlling
    // terminal. The interrupt key needs this to reach the child.
    if (terminal_child >= 0) ::ioctl(terminal_child, TIOCSCTTY, 0);
    // Lifted above 2 first: a descriptor that already is 0 or 1 would keep its FD_CLOEXEC.
    const int input = child_input >= 0 ? ::fcntl(child_input, F_DUPFD, 10) : -1;
    // Lifting also keeps the dup2 calls below from overwriting a source that is itself 0, 1 or 2
    // before it has been copied.
    const int output = child_output >= 0 ? ::fcntl(child_output, F_DUPFD, 10) : -1;
    const int error_output = ::fcntl(child_error, F_DUPFD, 10);
    // Without the close, a child meant to have no input would inherit the test process's own.
    if (input >= 0) {
      ::dup2(input, 0);
    } else {
      ::close(0);
    }
    if (output >= 0) {
      ::dup2(output, 1);
    } else {
      ::close(1);
    }
    ::dup2(error_output, 2);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Ignored signals and the signal mask survive exec; the program must start as from a shell.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      ::sigaction(signal_number, &default_action, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    if (file_size) {
      const rlimit limit{*file_size, *file_size};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv[0], argv.data());
    // Saved at once, before another call can change it. _exit then skips the parent's exit
    // handlers and the stdio buffers copied by the fork.
    const int error = errno;
    (void)!::write(exec_error[1], &error, sizeof error);
    ::_exit(127);
  }

  ::close(exec_error[1]);
  // If the parent kept the read end of the input pipe, writing to a child that has gone would not
  // fail and could block once the pipe is full.
  for (int fd : child_only) ::close(fd);

  pollfd started{exec_error[0], POLLIN, 0};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - std::chrono::steady_clock::now());
  int error = 0;
  // Only a whole errno counts as failure; end of file means that the exec went through. A poll
  // that runs out of time also passes as started, and the later waits deal with the deadline.
  if (::poll(&started, 1, static_cast<int>(left.count())) > 0 &&
      ::read(exec_error[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
    ::close(exec_error[0]);
    ::waitpid(pid_, nullptr, 0);
    // The destructor does not run when a constructor throws, so the child is reaped and the
    // descriptors are closed here.
    finished_ = true;
    release();
    // release() may have changed errno, which fail() turns into the message.
    errno = error;
    fail("cannot run " + path);
  }
  ::close(exec_error[0]);
}

// A child that finish() has not reaped is killed and reaped here, so that none outlives its test.
RunningProgram::~RunningProgram() {
  if (!finished_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  release();
}

// The master may stand in up to three members but must be closed once, as terminal_. The
// comparisons therefore come before terminal_ is closed and reset to -1.
void RunningProgram::release() {
  if (input_writer_ != terminal_) close_fd(input_writer_);
  if (output_reader_ != terminal_) close_fd(output_reader_);
  input_writer_ = output_reader_ = -1;
  if (error_reader_ != terminal_) close_fd(error_reader_);
  error_reader_ = -1;
  close_fd(output_file_);
  close_fd(error_file_);
  close_fd(terminal_child_);
  close_fd(terminal_);
}

// WNOWAIT leaves the status for finish() to collect. With WNOHANG, waitid also returns 0 while the
// child still runs, and only the si_pid left at zero tells the two apart.
bool RunningProgram::exited_unreaped() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != 0;
}

bool RunningProgram::past_deadline() const {
  return std::chrono::steady_clock::now() >= deadline_;
}

namespace {

// Appends what a non-blocking descriptor holds now.
void drain(int fd, std::string& collected) {
  if (fd < 0) return;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      collected.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // End of file, an empty descriptor and any other error all end the round.
      return;
    }
  }
}

}  // namespace

// Called in the waiting loops as well, so that a child with much to say does not stay blocked on a
// full pipe.
void RunningProgram::drain_output() {
  drain(output_reader_, output_);
  drain(error_reader_, error_);
}

std::optional<long> RunningProgram::completed_reads() const {
  const std::string io = proc_file(pid_, "io");
  const std::size_t at = io.find("syscr:");
  if (at == std::string::npos) return std::nullopt;
  // Six is the length of "syscr:"; strtol skips the space, so "syscr: 12" gives 12. The count
  // covers reads from every descriptor, not just standard input.
  return std::strtol(io.c_str() + at + 6, nullptr, 10);
}

// Sleeps for a millisecond at most, and less when output arrives.
void RunningProgram::pause() const {
  if (output_reader_ >= 0) {
    pollfd readable{output_reader_, POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(POLL_INTERVAL.count()));
  } else {
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

// False means that the child ended or the deadline passed before it waited for input.
bool RunningProgram::wait_until_waiting_for_input() {
  while (!finished_ && !exited_unreaped() && !past_deadline()) {
    drain_output();
    // An empty answer, where the kernel won't say, goes to the fallback below; a plain no just
    // goes round again.
    if (const std::optional<bool> blocked = blocked_on_input(pid_)) {
      if (*blocked) return true;
    } else if (process_state(pid_) == 'S') {
      // Sleeping may be a passing state, so it counts only if seen again after the settling time.
      std::this_thread::sleep_for(SETTLE);
      if (process_state(pid_) == 'S') return true;
    }
    pause();
  }
  return false;
}

// Does not drain the output, unlike the other waits: reading would make room in the pipe and
// release the very write it waits for.
bool RunningProgram::wait_until_blocked_writing() {
  while (!finished_ && !exited_unreaped() && !past_deadline()) {
    const std::optional<bool> blocked = blocked_writing(pid_);
    if (!blocked) {
      // Without the syscall file, a sleeping child has had time to reach its write.
      std::this_thread::sleep_for(SETTLE);
      return process_state(pid_) == 'S';
    }
    if (*blocked) return true;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return false;
}

bool RunningProgram::send_when_waiting(std::string_view bytes) {
  if (input_writer_ < 0 || !wait_until_waiting_for_input()) return false;
  // Taken before the write, so that the child's read of these bytes is sure to raise it: from 7 to
  // 8, say. Without that wait, the next call could see the child still in its old read and send
  // two pieces as one.
  const std::optional<long> reads_before = completed_reads();
  write_all(input_writer_, bytes);
  if (!reads_before) {
    std::this_thread::sleep_for(SETTLE);
    return true;
  }
  while (!exited_unreaped() && !past_deadline()) {
    drain_output();
    const std::optional<long> reads_now = completed_reads();
    if (reads_now && *reads_now > *reads_before) break;
    pause();
  }
  return true;
}

// A terminal's writer is the master, which also carries the output, so only a pipe is closed.
void RunningProgram::close_input() {
  if (input_kind_ == InputKind::pipe) close_fd(input_writer_);
}

// Once the child is reaped, its pid may belong to another process.
void RunningProgram::send_signal(int signal_number) const {
  if (!finished_) ::kill(pid_, signal_number);
}

bool RunningProgram::wait_until_signal_taken(int signal_number) {
  // Signal n is bit n - 1 of the masks in /proc: SIGINT, 2, is 0x2.
  const unsigned long long bit = 1ull << (signal_number - 1);
  while (!finished_ && !exited_unreaped() && !past_deadline()) {
    const std::string status = proc_file(pid_, "status");
    bool pending = false;
    // Signals pending for the thread and for the whole process are listed apart; kill() adds to
    // the second. The leading newline ties the match to the start of a line.
    for (const char* field : {"\nSigPnd:", "\nShdPnd:"}) {
      const std::size_t at = status.find(field);
      if (at != std::string::npos &&
          (std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16) & bit) != 0) {
        pending = true;
      }
    }
    if (!pending) return true;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  // A child that has ended counts as having taken the signal; one that runs past the deadline does
  // not.
  return exited_unreaped();
}

// The result may lack the expected text if the child ended or time ran out. Output to a file is
// read only by finish(), so it is not seen here.
const std::string& RunningProgram::read_output_until(std::string_view expected) {
  while (!finished_ && output_.find(expected) == std::string::npos && !past_deadline()) {
    // Asked before draining: whatever the child wrote is then already there for the last drain.
    // The other way round, bytes written between the two steps would be missed.
    const bool ended = exited_unreaped();
    drain_output();
    if (ended) break;
    pause();
  }
  return output_;
}

Outcome RunningProgram::finish() {
  bool timed_out = false;
  while (!exited_unreaped()) {
    if (past_deadline()) {
      ::kill(pid_, SIGKILL);
      timed_out = true;
      break;
    }
    drain_output();
    pause();
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  finished_ = true;
  // A pipe reads to its end now that the child has gone. The terminal stays open on this side,
  // so its last bytes are only waited for briefly.
  drain_output();
  if (terminal_ >= 0 && (output_reader_ == terminal_ || error_reader_ == terminal_)) {
    pollfd readable{terminal_, POLLIN, 0};
    while (::poll(&readable, 1, 20) > 0) {
      const std::size_t before = output_.size() + error_.size();
      drain_output();
      // A poll that reports the terminal ready without new bytes would otherwise repeat for ever.
      if (output_.size() + error_.size() == before) break;
    }
  }
  if (output_kind_ == OutputKind::file) output_ = read_rest_of_file(output_file_);
  output_.erase(0, std::min(filler_, output_.size()));
  if (error_kind_ == ErrorKind::file) error_ = read_rest_of_file(error_file_);

  Outcome outcome;
  // Comes first, since the harness's own SIGKILL would otherwise be reported as the program's
  // death by signal.
  if (timed_out) {
    outcome.ending = Outcome::Ending::timed_out;
  } else if (WIFSIGNALED(status)) {
    outcome.ending = Outcome::Ending::killed_by_signal;
    outcome.status = WTERMSIG(status);
  } else {
    outcome.status = WEXITSTATUS(status);
  }
  outcome.output = output_;
  outcome.error = error_;
  return outcome;
}

Outcome run_program(const std::string& path, const ProcessSetup& setup) {
  RunningProgram child(path, setup);
  if (setup.input.kind == InputKind::pipe || setup.input.kind == InputKind::terminal) {
    for (const std::string& piece : setup.input.pieces) {
      // A refusal means that the child ended, stopped reading or ran out of time, so later pieces
      // are pointless.
      if (!child.send_when_waiting(piece)) break;
    }
  }
  if (setup.input.signal_when_waiting != 0) {
    // The input stays open here, so the signal finds the child in its wait and not at end of file.
    if (child.wait_until_waiting_for_input()) child.send_signal(setup.input.signal_when_waiting);
  } else {
    child.close_input();
  }
  return child.finish();
}

// Arguments, timeout and the kind of standard error are not taken from the row and keep the
// defaults of ProcessSetup.
Outcome run_case(const ProgramCase& row) {
  ProcessSetup setup;
  setup.input = row.input;
  setup.output = row.output;
  setup.limits = row.limits;
  return run_program(row.program, setup);
}

}  // namespace testing_support
