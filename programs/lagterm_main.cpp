/*
 * Runs lagterm on the POSIX platform; run_lagterm never returns here.
 */
#include "programs/drivers.h"

int main(int argc, char** argv) {
  programs::run_lagterm(platform::posix_platform(), argc, argv);
}
