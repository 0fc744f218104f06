#include "programs/drivers.h"

int main() {
  programs::run_lagterm(platform::posix_platform());
}
