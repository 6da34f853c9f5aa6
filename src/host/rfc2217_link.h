// The link from a COM port to an RFC 2217 server (`rfc2217://host:port`: ser2net, `vekboard
// --rfc2217`): data over telnet with IAC doubled, the line format and DTR/RTS sent as
// COM-PORT-OPTION commands, CTS/DSR/RI/DCD from the server's modem-state notices. A lost
// connection is told in the notice row and made again, unless another client keeps taking the
// port over: then the link waits until the program uses the line again. Made by OpenComLink.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/notice_texts.h"
#include "host/pollable.h"
#include "host/rfc2217_protocol.h"
#include "host/serial_device_link.h"
#include "host/serial_link_queues.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host {

struct Rfc2217Options {
  std::string host;
  uint16_t port = 0;
  std::string portName = "COM1";  // for notices
  NoticeFn notice;
  // What brings the port back when another client has taken it over, for that notice.
  TakeBack takeBack = TakeBack::kUsingThePort;
  // Bytes that may wait for a server that does not read; past this the connection is dropped.
  size_t transmitLimit = 1024 * 1024;
  std::string language = "en";  // of the notices
};

class Rfc2217Link final : public pc::SerialLink, public Pollable {
 public:
  static constexpr pc::Nanos kReconnectPeriod = 500 * pc::kMillisecond;
  static constexpr int kConnectTimeoutMs = 5000;
  static constexpr size_t kReceiveHighWater = 64 * 1024;
  static constexpr size_t kTransmitBatch = 4096;
  // What one wake-up reads at most, so that a server that never stops sending (telnet
  // commands, which never fill the data queue) leaves the program its keys and its screen.
  static constexpr size_t kReceivePerWake = 64 * 1024;
  // A connection the server closes this soon after it was made, twice within the window, was
  // taken over by another client (ser2net's kickolduser): fighting back would knock both off.
  static constexpr pc::Nanos kShortConnection = 10 * pc::kSecond;
  static constexpr pc::Nanos kTakeOverWindow = 60 * pc::kSecond;

  // Resolves the host and connects; nullptr and the reason in `error` when it cannot.
  static std::unique_ptr<Rfc2217Link> Open(pc::Machine& machine, Rfc2217Options options,
                                           std::string& error);
  // A link on a stream socket already connected (one end of a socket pair); a lost connection
  // is told but not made again, as there is no address to make it to.
  static std::unique_ptr<Rfc2217Link> OnSocket(pc::Machine& machine, Rfc2217Options options,
                                               int fd);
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
  // Bytes encoded for the server and not yet taken by the socket.
  size_t queuedBytes() const { return outgoing_.size() + toSend_.size(); }
  // The sends to the socket so far.
  uint64_t socketWrites() const { return toSend_.writes(); }
  // Bytes received and waiting for the port to take them.
  size_t receivedBytes() const { return received_.size(); }
  // Another client has the port; the link waits for the program to use the line again.
  bool takenOver() const { return takenOver_; }

 private:
  enum class State { Connecting, Connected, Down };
  enum class Loss { kClosed, kNotReading };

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
  void Hangup(Loss why);
  bool TakenOverNow();
  void TakeBack();
  void ScheduleReconnect();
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

  std::array<bool, 256> weDo_{};         // options we have agreed to perform
  std::array<bool, 256> theyDo_{};       // options the server has agreed to perform
  std::array<bool, 256> refusedDo_{};    // DO of an option we do not perform, answered
  std::array<bool, 256> refusedWill_{};  // WILL of an option we do not want, answered
  bool comPortActive_ = false;

  pc::LineFormat format_;
  std::optional<pc::LineFormat> sentFormat_;
  pc::ModemOutputs outputs_;
  std::optional<pc::ModemOutputs> sentOutputs_;
  pc::LineFormat confirmed_{0, 0, 0, 0};
  std::optional<pc::ModemInputs> reportedInputs_;
  pc::ModemInputs inputs_;

  pc::EventId reconnectEvent_ = pc::kNoEvent;
  pc::Nanos connectedAt_ = 0;
  // Connections the server closed soon after they began, within the window from the first.
  int shortLosses_ = 0;
  pc::Nanos firstShortLoss_ = 0;
  // How many of them mean that another client has the port: one more after the user took it
  // back, so that the other client, whose long connection that closed, is the one to give way.
  int takeOverAfter_ = 2;
  bool takenOver_ = false;
};

}  // namespace host
