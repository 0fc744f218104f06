#pragma once

// The pieces every end-to-end test file builds its rows from: the input lines, the message a
// program writes, the plain redirected run and the rows' test names. Header only, since it needs
// GoogleTest and the fuzz targets that link the rest of the support do not.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "process_runner.h"

namespace testing_support {

// One of the two built programs: its file, and the segment its failure sites print.
struct Program {
  std::string path;
  std::string segment;
};

// The program whose rows an end-to-end test file runs with the short forms below; each such file
// defines it.
const Program& program_under_test();

// The three input lines, each ended by CR LF.
inline std::string lines(const std::string& a, const std::string& b, const std::string& third) {
  return a + "\r\n" + b + "\r\n" + third + "\r\n";
}

// "Runtime error CCC at SSSS:OOOO." and CR LF, as the program writes it for a failure at `offset`.
inline std::string message(const Program& program, int code, const char* offset) {
  const std::string digits = std::to_string(code);
  return "Runtime error " + std::string(3 - digits.size(), '0') + digits + " at " +
         program.segment + ":" + offset + ".\r\n";
}

inline std::string message(int code, const char* offset) {
  return message(program_under_test(), code, offset);
}

inline ProgramCase program_case(const Program& program, std::string name, Input input,
                                OutputKind output, Outcome expected, Limits limits = {}) {
  return {std::move(name), program.path, std::move(input), output, limits, std::move(expected)};
}

// Input from a file, output to a file: the plain redirected run.
inline ProgramCase redirected(std::string name, std::string input, Outcome expected) {
  return program_case(program_under_test(), std::move(name), file_input(std::move(input)),
                      OutputKind::file, std::move(expected));
}

inline std::string row_name(const testing::TestParamInfo<ProgramCase>& info) {
  return info.param.name;
}

}  // namespace testing_support
