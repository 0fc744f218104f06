#include "programs/command_line.h"
#include "programs/drivers.h"

int main(int argc, char** argv) {
  platform::Platform& system = platform::posix_platform();
  programs::answer_command_line(system, programs::Program::lagterm_real, argc, argv);
  programs::run_lagterm_real(system);
}
