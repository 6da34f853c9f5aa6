#include "host/serial_device_link.h"

#include "host/notice_texts.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/poll_loop.h"
#include "host/serial_device_open.h"
#include "host/serial_device_termios.h"

namespace host {
namespace {

// What a line without modem lines shows: the far end is always there and ready.
constexpr pc::ModemInputs kAlwaysReady{true, true, false, true};

}  // namespace

std::unique_ptr<SerialDeviceLink> SerialDeviceLink::Open(pc::Machine& machine,
                                                         SerialDeviceOptions options,
                                                         std::string& error) {
  const DeviceOpenResult opened = OpenSerialDevice(options.path);
  if (opened.fd < 0) {
    error = opened.message;
    return nullptr;
  }
  return std::unique_ptr<SerialDeviceLink>(
      new SerialDeviceLink(machine, std::move(options), opened.fd));
}

SerialDeviceLink::SerialDeviceLink(pc::Machine& machine, SerialDeviceOptions options, int fd)
    : machine_(machine), options_(std::move(options)) {
  Attach(fd);
  HostLoopOf(machine_).Add(this);
}

SerialDeviceLink::~SerialDeviceLink() {
  HostLoopOf(machine_).Remove(this);
  machine_.scheduler().Cancel(pollEvent_);
  machine_.scheduler().Cancel(reopenEvent_);
  EndReadHold();
  if (fd_ >= 0) CloseSerialDevice(fd_);
  ReleaseHungUpPty();
}

void SerialDeviceLink::Attach(int fd) {
  fd_ = fd;
  appliedFormat_.reset();
  appliedOutputs_.reset();
  hasModemLines_ = ReadModemInputs(fd_).has_value();
  if (hasModemLines_)
    PollModemInputs();
  else
    ReportInputs(kAlwaysReady);
}

void SerialDeviceLink::Connect(pc::SerialPort* port) {
  port_ = port;
  reportedInputs_.reset();
  if (!port_) return received_.Deliver(nullptr);  // nothing waits for a port that is gone
  if (fd_ < 0)
    ReportInputs({});
  else if (hasModemLines_)
    PollModemInputs();
  else
    ReportInputs(kAlwaysReady);
  received_.Deliver(port_);
}

void SerialDeviceLink::SetLineFormat(const pc::LineFormat& format) {
  format_ = format;
}

void SerialDeviceLink::SetModemOutputs(const pc::ModemOutputs& outputs) {
  outputs_ = outputs;
  received_.FollowRts(outputs.rts);
}

void SerialDeviceLink::Transmit(uint8_t byte) {
  // A byte sent while the device is gone is lost on the line, as with a cable pulled out.
  if (fd_ < 0) return;
  toSend_.Push(byte);
  if (toSend_.size() >= kTransmitBatch) Flush();
}

void SerialDeviceLink::RoomAvailable() {
  received_.Deliver(port_);
}

void SerialDeviceLink::Drain(pc::Nanos deadline) {
  if (fd_ < 0) return;
  ApplySettings();
  const HostDeadline until(deadline - machine_.Now());
  if (toSend_.FlushBy(fd_, until) == FlushResult::Done && WaitForOutputQueue(fd_, until)) {
    tcdrain(fd_);  // the last bytes in the device's own transmitter
    return;
  }
  tcflush(fd_, TCOFLUSH);
}

short SerialDeviceLink::PollEvents() const {
  short events = 0;
  if (received_.size() < kReceiveHighWater && readHold_ == pc::kNoEvent) events |= POLLIN;
  if (!toSend_.empty()) events |= POLLOUT;
  return events;
}

void SerialDeviceLink::OnPollReady(short revents) {
  if (fd_ < 0) return;
  if (revents & (POLLIN | POLLHUP | POLLERR)) ReadAvailable();
  if (fd_ >= 0 && (revents & POLLOUT)) Flush();
}

void SerialDeviceLink::BeforeWait() {
  if (fd_ < 0) return;
  // The program may switch RTS many times between two waits; only the state it has when it
  // waits reaches the device, and only when it differs from what the device has.
  ApplySettings();
  Flush();
}

void SerialDeviceLink::ApplySettings() {
  if (appliedFormat_ != format_) {
    ApplyLineFormat(fd_, format_);
    appliedFormat_ = format_;
  }
  if (appliedOutputs_ != outputs_) {
    if (hasModemLines_) WriteModemOutputs(fd_, outputs_);
    appliedOutputs_ = outputs_;
  }
}

void SerialDeviceLink::ReadAvailable() {
  uint8_t buffer[4096];
  while (received_.size() < kReceiveHighWater) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      received_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(got)));
      // A short read took all there was: the next poll() tells of more, and of a hangup.
      if (static_cast<size_t>(got) < sizeof buffer) {
        HoldReads();
        break;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // 0 or EIO: the device hung up (unplugged, or the pty's other side closed).
    received_.Deliver(port_);
    Hangup();
    return;
  }
  received_.Deliver(port_);
}

// The hold's end is an event, so the wait ends for it and the next poll() reads again.
void SerialDeviceLink::HoldReads() {
  if (machine_.clock().IsVirtual()) return;
  const pc::Nanos hold =
      std::min(kReadHoldCharacters * pc::CharacterTime(format_), kLongestReadHold);
  EndReadHold();
  if (hold < kShortestReadHold) return;
  readHold_ =
      machine_.scheduler().Schedule(machine_.Now() + hold, [this] { readHold_ = pc::kNoEvent; });
}

void SerialDeviceLink::EndReadHold() {
  machine_.scheduler().Cancel(readHold_);
  readHold_ = pc::kNoEvent;
}

void SerialDeviceLink::Flush() {
  if (toSend_.Flush(fd_) == FlushResult::Failed) {
    if (errno == EIO || errno == ENXIO || errno == ENODEV) Hangup();
  }
}

void SerialDeviceLink::SchedulePoll() {
  pollEvent_ = machine_.scheduler().Schedule(machine_.Now() + kModemPollPeriod,
                                             [this] { PollModemInputs(); });
}

// The device's lines are read when the program reads them (at most once a millisecond) and,
// while it keeps reading them, every poll period, so a wait for CTS ends when CTS comes. An
// idle program that does not look at them is not woken for them; a hangup comes from poll().
void SerialDeviceLink::PollModemInputs() {
  machine_.scheduler().Cancel(pollEvent_);
  pollEvent_ = pc::kNoEvent;
  if (fd_ < 0) return;
  lastModemRead_ = machine_.Now();
  if (const std::optional<pc::ModemInputs> inputs = ReadModemInputs(fd_)) ReportInputs(*inputs);
  if (programReadAt_ >= 0 && machine_.Now() - programReadAt_ < 2 * kModemPollPeriod) {
    SchedulePoll();
  }
}

void SerialDeviceLink::RefreshModemInputs() {
  if (fd_ < 0 || !hasModemLines_) return;
  programReadAt_ = machine_.Now();
  if (lastModemRead_ < 0 || machine_.Now() - lastModemRead_ >= kModemReadInterval) {
    PollModemInputs();
  } else if (pollEvent_ == pc::kNoEvent) {
    SchedulePoll();
  }
}

void SerialDeviceLink::ReportInputs(const pc::ModemInputs& inputs) {
  if (reportedInputs_ == inputs) return;
  reportedInputs_ = inputs;
  if (port_) port_->SetModemInputs(inputs);
}

void SerialDeviceLink::Hangup() {
  // The kernel gives a pty's number to the next pty made once no descriptor of it is left:
  // closed here, the name tried again below could open another program's terminal (a shell's,
  // whose keys the link would take). Held, the name is gone until the peer makes a new one.
  if (IsPseudoTerminal(fd_)) {
    hungUpPty_ = fd_;
  } else {
    CloseSerialDevice(fd_);
  }
  fd_ = -1;
  toSend_.Clear();
  EndReadHold();
  machine_.scheduler().Cancel(pollEvent_);
  pollEvent_ = pc::kNoEvent;
  ReportInputs({});
  Notice(DeviceGoneText(options_.language, options_.portName, options_.path));
  reopenEvent_ =
      machine_.scheduler().Schedule(machine_.Now() + kReopenPeriod, [this] { TryReopen(); });
}

void SerialDeviceLink::TryReopen() {
  reopenEvent_ = pc::kNoEvent;
  const DeviceOpenResult opened = OpenSerialDevice(options_.path);
  if (opened.fd < 0) {
    // Back, but another program took it first: say who, as at start.
    if (opened.error == DeviceOpenError::Busy)
      Notice(DeviceBusyText(options_.language, options_.portName, opened.message));
    reopenEvent_ =
        machine_.scheduler().Schedule(machine_.Now() + kReopenPeriod, [this] { TryReopen(); });
    return;
  }
  ReleaseHungUpPty();
  Attach(opened.fd);
  Notice(ConnectedAgainText(options_.language, options_.portName, options_.path));
}

void SerialDeviceLink::ReleaseHungUpPty() {
  if (hungUpPty_ >= 0) close(hungUpPty_);
  hungUpPty_ = -1;
}

void SerialDeviceLink::Notice(const std::string& text) {
  if (options_.notice) options_.notice(text);
}

}  // namespace host
