/*
 * Runs lagterm-real on the POSIX platform; run_lagterm_real never returns here.
 */
#include "programs/drivers.h"

int main(int argc, char** argv) {
  programs::run_lagterm_real(platform::posix_platform(), argc, argv);
}
