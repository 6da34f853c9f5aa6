#include "host/serial_link_factory.h"

#include "host/rfc2217_link.h"

namespace host {

ComLinkResult OpenComLink(const ComSetting& setting, const ComLinkContext& context) {
  const std::string name = "COM" + std::to_string(context.com);
  ComLinkResult result;
  std::string error;
  switch (setting.kind) {
    case ComSetting::Kind::None:
      break;
    case ComSetting::Kind::Board:
      if (context.makeBoard) result.link = context.makeBoard(context.com);
      if (!result.link) error = "the simulated board is not available";
      break;
    case ComSetting::Kind::Device:
      result.link =
          SerialDeviceLink::Open(context.machine, {setting.path, name, context.notice}, error);
      break;
    case ComSetting::Kind::Rfc2217:
      result.link = Rfc2217Link::Open(context.machine,
                                      {setting.host, setting.port, name, context.notice}, error);
      break;
  }
  if (!error.empty()) result.error = name + ": " + error;
  return result;
}

}  // namespace host
