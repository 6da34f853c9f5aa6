/*
 * Builds the link for one COM port from its setting. A device or network line is opened and put
 * behind a ModemLineFilter, while the board comes from the caller's factory. Failures come back as
 * text with the port's name in front, next to a null link.
 */
#include "host/serial_link_factory.h"

#include "host/modem_line_filter.h"
#include "host/rfc2217_link.h"

namespace host {

namespace {

// A device or an RFC 2217 server, behind the filter of its modem lines.
std::unique_ptr<pc::SerialLink> OpenHostLine(const ComSetting& setting,
                                             const ComLinkContext& context, const std::string& name,
                                             std::string& error) {
  // Made before the line, because the line's notices go through the filter's LineNotice from the
  // moment it opens.
  auto filter = std::make_unique<ModemLineFilter>(
      context.machine,
      ModemLineOptions{name, setting.noModemLines, context.notice, context.language});
  std::unique_ptr<pc::SerialLink> line;
  if (setting.kind == ComSetting::Kind::Device) {
    line = SerialDeviceLink::Open(
        context.machine, {setting.path, name, filter->LineNotice(), context.language}, error);
  } else {
    line = Rfc2217Link::Open(context.machine,
                             {setting.host, setting.port, name, filter->LineNotice(),
                              context.takeBack, Rfc2217Options{}.transmitLimit, context.language},
                             error);
  }
  if (!line) return nullptr;
  filter->SetLine(std::move(line));
  return filter;
}

}  // namespace

ComLinkResult OpenComLink(const ComSetting& setting, const ComLinkContext& context) {
  const std::string name = "COM" + std::to_string(context.com);
  ComLinkResult result;
  std::string error;
  switch (setting.kind) {
    case ComSetting::Kind::None:
      break;
    case ComSetting::Kind::Board:
      // A missing factory and one that returns null both end in the error below.
      if (context.makeBoard) result.link = context.makeBoard(context.com);
      if (!result.link) error = "the simulated board is not available";
      break;
    case ComSetting::Kind::Device:
    case ComSetting::Kind::Rfc2217:
      result.link = OpenHostLine(setting, context, name, error);
      break;
  }
  // For port 2 without a board this gives "COM2: the simulated board is not available".
  if (!error.empty()) result.error = name + ": " + error;
  return result;
}

}  // namespace host
