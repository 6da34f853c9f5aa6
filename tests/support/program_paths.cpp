/*
 * Asks the environment on each call, before the built-in default.
 */
#include "program_paths.h"

#include <cstdlib>

namespace vek::testing {

std::string BinDir() {
  if (const char* dir = std::getenv("VEK_BIN_DIR")) return dir;
  return VEK_BIN_DIR_DEFAULT;
}

}  // namespace vek::testing
