// Turns a COM port's setting into its link: a host device or pseudo terminal, an RFC 2217
// connection, or the simulated board (made by the caller's factory, as host/ knows no board).
// Each program's main calls it for COM1..COM4 before its screen starts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/host_options.h"
#include "host/notice_texts.h"
#include "host/serial_device_link.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host {

using BoardLinkFactory = std::function<std::unique_ptr<pc::SerialLink>(int com)>;

struct ComLinkContext {
  pc::Machine& machine;
  int com = 1;      // 1..4
  NoticeFn notice;  // the terminal's notice row
  BoardLinkFactory makeBoard;
  TakeBack takeBack = TakeBack::kUsingThePort;  // see Rfc2217Options
  std::string language = "en";                  // of the notices
};

struct ComLinkResult {
  std::unique_ptr<pc::SerialLink> link;  // null with no error: the port does not exist
  std::string error;                     // "COM1: /dev/ttyUSB0: permission denied: …"
};

ComLinkResult OpenComLink(const ComSetting& setting, const ComLinkContext& context);

}  // namespace host
