// Printing a language text as a format at the console: the monitor prints every message and
// help line as a format, so a conversion without an argument must print nothing.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "vekmon/terminal/monitor.h"

namespace vekmon {

struct FormatArg {
  FormatArg(int value) : isText(false), number(value) {}
  FormatArg(const char* value) : isText(true), text(value) {}
  bool isText;
  long number = 0;
  const char* text = nullptr;
};

void PrintFormat(Monitor& m, const char* format, std::initializer_list<FormatArg> args = {});

}  // namespace vekmon
