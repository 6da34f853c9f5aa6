// Between a COM port and its host line (a serial device, an RFC 2217 server): with the
// setting's `no-modem-lines` it reads the modem inputs as active, for a 3-wire cable or a
// server in front of a port without handshake lines; without it, it tells in the notice row
// when CTS stays off while the program holds its lines up, so that a program that never gets
// to send says why. Made by OpenComLink around the line it opened.
#pragma once

#include <memory>
#include <string>

#include "host/serial_device_link.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host {

struct ModemLineOptions {
  std::string portName = "COM1";
  bool inputsActive = false;
  NoticeFn notice;
  std::string language = "en";  // of the notices
};

class ModemLineFilter final : public pc::SerialLink, private pc::SerialPort {
 public:
  // How long CTS may stay off, with the program's DTR or RTS up, before the notice.
  static constexpr pc::Nanos kCtsOffNotice = 2 * pc::kSecond;

  ModemLineFilter(pc::Machine& machine, ModemLineOptions options);
  ~ModemLineFilter() override;
  ModemLineFilter(const ModemLineFilter&) = delete;
  ModemLineFilter& operator=(const ModemLineFilter&) = delete;

  // The line's own notices go through here: a hangup or a return takes the row from the CTS
  // notice. Give it to the line when it is made.
  NoticeFn LineNotice();
  void SetLine(std::unique_ptr<pc::SerialLink> line);
  const pc::SerialLink* line() const { return line_.get(); }

  // SerialLink
  void Connect(pc::SerialPort* port) override;
  void SetLineFormat(const pc::LineFormat& format) override { line_->SetLineFormat(format); }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override;
  void Transmit(uint8_t byte) override { line_->Transmit(byte); }
  bool TimesItsOwnCharacters() const override { return line_ && line_->TimesItsOwnCharacters(); }
  void RefreshModemInputs() override {
    if (line_) line_->RefreshModemInputs();
  }
  void RoomAvailable() override { line_->RoomAvailable(); }
  void Drain(pc::Nanos deadline) override { line_->Drain(deadline); }

 private:
  // SerialPort, as the line sees it.
  bool ReceiveByte(uint8_t byte) override { return port_ && port_->ReceiveByte(byte); }
  void SetModemInputs(const pc::ModemInputs& inputs) override;

  void Watch();
  void ShowCtsOff();

  pc::Machine& machine_;
  ModemLineOptions options_;
  std::unique_ptr<pc::SerialLink> line_;
  pc::SerialPort* port_ = nullptr;
  pc::ModemInputs inputs_{};
  pc::ModemOutputs outputs_{};
  bool lineNoticed_ = false;  // the line's own notice holds the row
  bool ctsShown_ = false;
  pc::EventId watchEvent_ = pc::kNoEvent;
};

}  // namespace host
