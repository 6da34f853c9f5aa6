// Printing a language text as a format at the console: the monitor prints every message and
// help line as a format, so a conversion without an argument must print nothing.
#pragma once

#include <initializer_list>

#include "dosrt/format.h"
#include "vekmon/core/monitor.h"

namespace vekmon {

using FormatArg = dosrt::Arg;

void PrintFormat(Monitor& m, const char* format, std::initializer_list<FormatArg> args = {});

}  // namespace vekmon
