// The link from a COM port to an RFC 2217 server (`rfc2217://host:port`: ser2net, `vekboard
// --rfc2217`): data over telnet with IAC doubled, the line format and DTR/RTS sent as
// COM-PORT-OPTION commands, CTS/DSR/RI/DCD from the server's modem-state notices. A lost
// connection is told in the notice row and made again. Made by OpenComLink.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/rfc2217_protocol.h"
#include "host/serial_device_link.h"
#include "host/serial_link_queues.h"
#include "pc/machine.h"
#include "pc/pollable.h"
#include "pc/serial_link.h"

namespace host {

struct Rfc2217Options {
  std::string host;
  uint16_t port = 0;
  std::string portName = "COM1";  // for notices
  NoticeFn notice;
  std::string language = "en";  // of the notices
};

class Rfc2217Link final : public pc::SerialLink, public pc::Pollable {
 public:
  static constexpr pc::Nanos kReconnectPeriod = 500 * pc::kMillisecond;
  static constexpr int kConnectTimeoutMs = 5000;
  static constexpr size_t kReceiveHighWater = 64 * 1024;
  static constexpr size_t kTransmitBatch = 4096;

  // Resolves the host and connects; nullptr and the reason in `error` when it cannot.
  static std::unique_ptr<Rfc2217Link> Open(pc::Machine& machine, Rfc2217Options options,
                                           std::string& error);
  ~Rfc2217Link() override;
  Rfc2217Link(const Rfc2217Link&) = delete;
  Rfc2217Link& operator=(const Rfc2217Link&) = delete;

  // SerialLink
  void Connect(pc::SerialPort* port) override;
  void SetLineFormat(const pc::LineFormat& format) override;
  void SetModemOutputs(const pc::ModemOutputs& outputs) override;
  void Transmit(uint8_t byte) override;
  bool TimesItsOwnCharacters() const override { return true; }
  void RoomAvailable() override;
  // The settings and data not yet sent go onto the socket, and the link waits until the server
  // has acknowledged them.
  void Drain(pc::Nanos deadline) override;
  // Pollable
  int PollFd() const override { return fd_; }
  short PollEvents() const override;
  void OnPollReady(short revents) override;
  void BeforeWait() override;

  bool connected() const { return state_ == State::Connected; }
  // The server agreed to the COM-PORT option.
  bool comPortActive() const { return comPortActive_; }
  // The line format as the server last confirmed it (baud 0 until it confirms a rate).
  const pc::LineFormat& confirmedFormat() const { return confirmed_; }

 private:
  enum class State { Connecting, Connected, Down };

  Rfc2217Link(pc::Machine& machine, Rfc2217Options options, const sockaddr_storage& address,
              socklen_t addressSize, int fd);

  void Attach(int fd);
  void StartReconnect();
  void FinishConnect();
  void Receive();
  void Handle(const rfc2217::TelnetCommand& command);
  void Negotiate(uint8_t verb, uint8_t option);
  void StartComPort();
  void HandleComPort(const rfc2217::ComPortMessage& message);
  void ApplySettings();
  void SendFormatChanges();
  void SendControl(uint8_t value);
  void Flush();
  void Hangup();
  void ReportInputs(const pc::ModemInputs& inputs);
  void Notice(const std::string& text);
  std::string Url() const;

  pc::Machine& machine_;
  Rfc2217Options options_;
  sockaddr_storage address_{};
  socklen_t addressSize_ = 0;
  int fd_ = -1;
  State state_ = State::Down;
  pc::SerialPort* port_ = nullptr;

  rfc2217::TelnetParser parser_;
  rfc2217::ParseOutput parsed_;
  ReceiveQueue received_{machine_};
  std::vector<uint8_t> outgoing_;  // encoded, not yet queued
  TransmitQueue toSend_;

  std::array<bool, 256> weDo_{};    // options we have agreed to perform
  std::array<bool, 256> theyDo_{};  // options the server has agreed to perform
  bool comPortActive_ = false;

  pc::LineFormat format_;
  std::optional<pc::LineFormat> sentFormat_;
  pc::ModemOutputs outputs_;
  std::optional<pc::ModemOutputs> sentOutputs_;
  pc::LineFormat confirmed_{0, 0, 0, 0};
  std::optional<pc::ModemInputs> reportedInputs_;
  pc::ModemInputs inputs_;

  pc::EventId reconnectEvent_ = pc::kNoEvent;
};

}  // namespace host
