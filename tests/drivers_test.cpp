// Both drivers in-process over the scripted platform, for what only a script can make happen at a
// chosen statement: a read that fails or meets the interrupt key just after a CR, and a device
// that refuses the result line.

#include "programs/drivers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scripted_platform.h"

namespace {

using testing_support::ScriptedPlatform;

struct DriverCase {
  const char* name;
  void (*program)(platform::Platform&, int, const char* const*);
  bool device;
  std::vector<ScriptedPlatform::Read> reads;
  std::vector<ScriptedPlatform::Write> writes;
  int status;
  std::string output;
};

TEST(Drivers, EachFailureEndsTheRunAtItsStatement) {
  const ScriptedPlatform::Read fails{"", 162};
  const ScriptedPlatform::Read interrupt{"", 0, true};
  const ScriptedPlatform::Write refused{0, 162};
  const std::vector<DriverCase> cases = {
      // A CR that ends a read may have its LF in the next one: the third line's skip reads again,
      // and what that read meets belongs to the third line.
      {"lagterm, read after the CR fails",
       programs::run_lagterm,
       false,
       {{"1\r\n2\r\n10\r"}, fails},
       {},
       162,
       "Runtime error 162 at 0001:0003.\r\n"},
      {"lagterm-real, read after the CR fails",
       programs::run_lagterm_real,
       false,
       {{"1\r\n2\r\n9.5\r"}, fails},
       {},
       162,
       "Runtime error 162 at 0002:0003.\r\n"},
      {"lagterm, interrupt key at the read after the CR",
       programs::run_lagterm,
       false,
       {{"1\r\n2\r\n10\r"}, interrupt},
       {},
       255,
       ""},
      // A device takes the line as it ends, so its failure is the output statement's, before the
      // run reaches termination.
      {"lagterm, device refuses the line",
       programs::run_lagterm,
       true,
       {{"1\r\n2\r\n10\r\n"}},
       {refused},
       162,
       "Runtime error 162 at 0001:0005.\r\n"},
      {"lagterm-real, device refuses the line",
       programs::run_lagterm_real,
       true,
       {{"1\r\n2\r\n9.5\r\n"}},
       {refused},
       162,
       "Runtime error 162 at 0002:0006.\r\n"},
  };
  for (const auto& [name, program, device, reads, writes, status, output] : cases) {
    SCOPED_TRACE(name);
    ScriptedPlatform system;
    system.device = device;
    system.reads.assign(reads.begin(), reads.end());
    system.writes.assign(writes.begin(), writes.end());
    EXPECT_EQ(testing_support::exit_status_of([&] { program(system, 0, nullptr); }), status);
    EXPECT_EQ(system.output(), output);
  }
}

// The answer to --help over writes that each take only part of it, or stop it: the text arrives
// whole and in order, a write that takes nothing is a short write, and the interrupt key ends
// the answer with 255 as it ends a run.
TEST(Drivers, AnswerToHelpSurvivesPartialWritesAndEndsLikeARun) {
  const std::array<const char*, 2> argv = {"lagterm", "--help"};
  const auto answer = [&](std::vector<ScriptedPlatform::Write> writes, ScriptedPlatform& system) {
    system.writes.assign(writes.begin(), writes.end());
    return testing_support::exit_status_of([&] { programs::run_lagterm(system, 2, argv.data()); });
  };
  ScriptedPlatform whole;
  ASSERT_EQ(answer({}, whole), 0);
  ASSERT_EQ(whole.buffered_writes.size(), 1u);
  const std::string usage = whole.output();
  EXPECT_EQ(usage.rfind("Usage: lagterm < INPUT\n", 0), 0u);

  ScriptedPlatform partial;
  EXPECT_EQ(answer(std::vector<ScriptedPlatform::Write>(usage.size(), {7}), partial), 0);
  EXPECT_EQ(partial.output(), usage);
  EXPECT_EQ(partial.buffered_writes.size(), (usage.size() + 6) / 7);

  struct Ending {
    const char* name;
    std::vector<ScriptedPlatform::Write> writes;
    int status;
    std::string output;
  };
  for (const auto& [name, writes, status, output] : std::vector<Ending>{
           {"interrupt key at the second write",
            {{7}, {SIZE_MAX, 0, true}},
            255,
            usage.substr(0, 7)},
           {"refused at the second write", {{7}, {0, 6}}, 6, usage.substr(0, 7)},
           {"nothing taken", {{0}}, 101, ""},
       }) {
    SCOPED_TRACE(name);
    ScriptedPlatform system;
    EXPECT_EQ(answer(writes, system), status);
    EXPECT_EQ(system.output(), output);
    EXPECT_TRUE(system.read_capacities.empty()) << "standard input was read";
  }
}

}  // namespace
