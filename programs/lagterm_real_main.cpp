#include "programs/drivers.h"

int main() {
  programs::run_lagterm_real(platform::posix_platform());
}
