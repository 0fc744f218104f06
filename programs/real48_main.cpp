/*
 * Hands the command line to the converter, whose result is the exit status.
 */
#include "converter/run.h"

int main(int argc, char** argv) {
  return converter::run(argc, argv);
}
