// One line per board event (commands, transfers, modem lines, faults). vekboard prints them on
// standard error; in-process boards may drop them.
#pragma once

#include <functional>
#include <string>

namespace board {

using EventLog = std::function<void(const std::string&)>;

}  // namespace board
