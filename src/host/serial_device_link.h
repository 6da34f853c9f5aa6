// The link from a COM port to a host serial device or pseudo terminal: bytes both ways at the
// UART's line format, the modem lines through the device's ioctls, and a hangup (an adapter
// unplugged, the far end of a pty closed) told in the notice row and healed by reopening the
// device when it returns. Made by OpenComLink; registers itself with the machine's host loop
// (HostLoopOf).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/pollable.h"
#include "host/serial_link_queues.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host {

using NoticeFn = std::function<void(std::string)>;

struct SerialDeviceOptions {
  std::string path;
  std::string portName = "COM1";  // for notices
  NoticeFn notice;                // the terminal's notice row; may be empty
  std::string language = "en";    // of the notices
};

class SerialDeviceLink final : public pc::SerialLink, public Pollable {
 public:
  // While the program reads the modem lines (a wait for CTS), the link looks at them this
  // often, so a change ends the wait; the program reads them at most this often.
  static constexpr pc::Nanos kModemPollPeriod = 10 * pc::kMillisecond;
  static constexpr pc::Nanos kModemReadInterval = pc::kMillisecond;
  static constexpr pc::Nanos kReopenPeriod = 500 * pc::kMillisecond;
  // Above this many waiting bytes the link stops reading, so the device holds the rest.
  static constexpr size_t kReceiveHighWater = 64 * 1024;
  // Above this many bytes to send the link writes at once instead of at the next idle point.
  static constexpr size_t kTransmitBatch = 4096;
  // On the real clock, after a read the link lets this many character times pass (at most the
  // longest hold) before it reads again, so a device that hands on every byte as it comes (a
  // pseudo terminal) wakes the program once for a few bytes, as a USB adapter's latency timer
  // does; bytes are never lost by it, only taken together. A hold shorter than the shortest
  // is not worth the wake-up that ends it: at such rates the link reads as bytes come.
  static constexpr int kReadHoldCharacters = 4;
  static constexpr pc::Nanos kShortestReadHold = pc::kMillisecond;
  static constexpr pc::Nanos kLongestReadHold = 5 * pc::kMillisecond;

  // Opens the device; nullptr and the reason (with its fix) in `error` when it cannot.
  static std::unique_ptr<SerialDeviceLink> Open(pc::Machine& machine, SerialDeviceOptions options,
                                                std::string& error);
  ~SerialDeviceLink() override;
  SerialDeviceLink(const SerialDeviceLink&) = delete;
  SerialDeviceLink& operator=(const SerialDeviceLink&) = delete;

  // SerialLink
  void Connect(pc::SerialPort* port) override;
  void SetLineFormat(const pc::LineFormat& format) override;
  void SetModemOutputs(const pc::ModemOutputs& outputs) override;
  void Transmit(uint8_t byte) override;
  void RefreshModemInputs() override;
  bool TimesItsOwnCharacters() const override { return true; }
  void RoomAvailable() override;
  // What waits here goes into the device, which then sends it (tcdrain). A line that cannot
  // send it all by the deadline has the rest discarded, so closing it does not wait either.
  void Drain(pc::Nanos deadline) override;
  // Pollable
  int PollFd() const override { return fd_; }
  short PollEvents() const override;
  void OnPollReady(short revents) override;
  void BeforeWait() override;

  bool connected() const { return fd_ >= 0; }
  bool hasModemLines() const { return hasModemLines_; }
  size_t waitingBytes() const { return received_.size(); }

 private:
  SerialDeviceLink(pc::Machine& machine, SerialDeviceOptions options, int fd);

  void Attach(int fd);
  void ApplySettings();
  void ReadAvailable();
  void HoldReads();
  void EndReadHold();
  void Flush();
  void PollModemInputs();
  void SchedulePoll();
  void Hangup();
  void TryReopen();
  void ReleaseHungUpPty();
  void ReportInputs(const pc::ModemInputs& inputs);
  void Notice(const std::string& text);

  pc::Machine& machine_;
  SerialDeviceOptions options_;
  int fd_ = -1;
  int hungUpPty_ = -1;  // kept open so its number goes to no other pty while the name is tried
  pc::SerialPort* port_ = nullptr;
  ReceiveQueue received_{machine_};
  TransmitQueue toSend_;
  bool hasModemLines_ = false;

  pc::LineFormat format_;
  std::optional<pc::LineFormat> appliedFormat_;  // nothing: unknown, apply at the next idle
  pc::ModemOutputs outputs_;
  std::optional<pc::ModemOutputs> appliedOutputs_;
  std::optional<pc::ModemInputs> reportedInputs_;

  pc::EventId pollEvent_ = pc::kNoEvent;
  pc::Nanos lastModemRead_ = -1;  // when the device's lines were last read
  pc::Nanos programReadAt_ = -1;  // when the program last read the modem status
  pc::EventId reopenEvent_ = pc::kNoEvent;
  pc::EventId readHold_ = pc::kNoEvent;  // pending while the link does not read
};

}  // namespace host
