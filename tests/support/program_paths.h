// Where the tests find the built programs: VEK_BIN_DIR when ctest sets it, else the build's
// own binary folder, so a test program run by hand finds them too.
#pragma once

#include <string>

namespace vek::testing {

std::string BinDir();

}  // namespace vek::testing
