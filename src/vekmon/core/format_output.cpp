/*
 * Builds the whole text first, then hands it to the monitor's console in one print.
 */
#include "vekmon/core/format_output.h"

namespace vekmon {

void PrintFormat(Monitor& m, const char* format, std::initializer_list<FormatArg> args) {
  m.console.Print(dosrt::Format(format, args));
}

}  // namespace vekmon
