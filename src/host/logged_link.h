// A COM port's link with the run log in front: what the far end sends and what the program
// transmits reach the log line by line, and pass on unchanged. The session makes one per port
// when a log is asked for.
#pragma once

#include <memory>
#include <string>

#include "host/run_log.h"
#include "pc/chips/serial_link.h"

namespace host {

class LoggedLink final : public pc::SerialLink, private pc::SerialPort {
 public:
  LoggedLink(std::unique_ptr<pc::SerialLink> inner, RunLog& log, std::string port);
  ~LoggedLink() override;

  void Connect(pc::SerialPort* port) override;
  void SetLineFormat(const pc::LineFormat& format) override { inner_->SetLineFormat(format); }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override {
    inner_->SetModemOutputs(outputs);
  }
  void Transmit(uint8_t byte) override;
  bool TimesItsOwnCharacters() const override { return inner_->TimesItsOwnCharacters(); }
  void RefreshModemInputs() override { inner_->RefreshModemInputs(); }
  void RoomAvailable() override { inner_->RoomAvailable(); }
  void Drain(pc::Nanos deadline) override { inner_->Drain(deadline); }

 private:
  // One direction's line so far.
  struct Line {
    std::string text;
    bool open = false;
  };

  bool ReceiveByte(uint8_t byte) override;
  void SetModemInputs(const pc::ModemInputs& inputs) override;
  void Take(Line& line, char mark, uint8_t byte, uint8_t lineEnd);
  void Finish(Line& line, char mark);

  std::unique_ptr<pc::SerialLink> inner_;
  RunLog& log_;
  std::string port_;
  pc::SerialPort* uart_ = nullptr;
  Line received_;  // from the board, lines end at LF
  Line sent_;      // to the board, lines end at CR (Enter)
};

}  // namespace host
