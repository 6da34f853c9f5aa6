/*
 * Runs one TCP connection to a serial server as a state machine (Connecting, Connected, Down),
 * driven by the poll loop and the scheduler. Bytes from the port are encoded into outgoing_, moved
 * to toSend_ and written by Flush; incoming bytes pass through the parser into received_ and on to
 * the port, with telnet commands handled at their place among them. Line format and modem outputs
 * are stored when set, and ApplySettings later sends what differs, once the COM-PORT option is
 * agreed. Attach must run for each new socket, because the option state belongs to one connection.
 */
#include "host/rfc2217_link.h"

#include "host/notice_texts.h"
#include "host/poll_loop.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

using namespace rfc2217;

constexpr pc::ModemInputs kAlwaysReady{true, true, false, true};
constexpr uint8_t kAllModemChanges = 0xFF;  // the state bits and their delta bits

bool Supported(uint8_t option) {
  return option == kOptionBinary || option == kOptionSga || option == kOptionComPort;
}

// Returns a socket whose connect may still be under way: EINPROGRESS counts as success, and the
// outcome is read with ConnectError once the socket turns writable. Gives -1 with the reason in
// errno on failure.
int StartConnect(const sockaddr_storage& address, socklen_t size) {
  const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 || errno == EINPROGRESS)
    return fd;
  // close() may overwrite errno, which ConnectNow turns into the reason text.
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// A socket also turns writable when its connect fails, so POLLOUT alone proves nothing; 0 from
// here means connected.
int ConnectError(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

// The first connect waits here, before the program's screen starts, so its failure can stop
// the program with a reason.
int ConnectNow(const sockaddr_storage& address, socklen_t size, std::string& error) {
  const int fd = StartConnect(address, size);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  pollfd waiting{fd, POLLOUT, 0};
  const int ready = poll(&waiting, 1, Rfc2217Link::kConnectTimeoutMs);
  // A poll() that times out returns 0 and sets no errno, so ETIMEDOUT is supplied by hand.
  const int failure = ready == 0 ? ETIMEDOUT : ready < 0 ? errno : ConnectError(fd);
  if (failure == 0) return fd;
  close(fd);
  error = std::strerror(failure);
  return -1;
}

}  // namespace

std::unique_ptr<Rfc2217Link> Rfc2217Link::Open(pc::Machine& machine, Rfc2217Options options,
                                               std::string& error) {
  const std::string url = "rfc2217://" + options.host + ":" + std::to_string(options.port);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(options.port);
  if (const int failure = getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found)) {
    error = url + ": " + gai_strerror(failure);
    return nullptr;
  }
  // The first address found is copied out, as freeaddrinfo releases the list. Reconnects use this
  // copy and do not resolve the name again.
  sockaddr_storage address{};
  const socklen_t size = found->ai_addrlen;
  std::memcpy(&address, found->ai_addr, size);
  freeaddrinfo(found);
  std::string reason;
  const int fd = ConnectNow(address, size, reason);
  if (fd < 0) {
    error = url + ": " + reason;
    return nullptr;
  }
  return std::unique_ptr<Rfc2217Link>(
      new Rfc2217Link(machine, std::move(options), address, size, fd));
}

std::unique_ptr<Rfc2217Link> Rfc2217Link::OnSocket(pc::Machine& machine, Rfc2217Options options,
                                                   int fd) {
  // An address size of 0 marks a link that has nowhere to reconnect to.
  return std::unique_ptr<Rfc2217Link>(new Rfc2217Link(machine, std::move(options), {}, 0, fd));
}

Rfc2217Link::Rfc2217Link(pc::Machine& machine, Rfc2217Options options,
                         const sockaddr_storage& address, socklen_t addressSize, int fd)
    : machine_(machine),
      options_(std::move(options)),
      address_(address),
      addressSize_(addressSize) {
  Attach(fd);
  HostLoopOf(machine_).Add(this);
}

// The pending event's callback holds `this`, so it must be cancelled before the link is gone.
Rfc2217Link::~Rfc2217Link() {
  HostLoopOf(machine_).Remove(this);
  machine_.scheduler().Cancel(reconnectEvent_);
  if (fd_ >= 0) close(fd_);
}

// Starts a connection afresh, for the constructor and for FinishConnect. Parser, option tables and
// sent settings are reset, because the new server session knows nothing of the old one. The
// requests are just queued here; a later Flush sends them.
void Rfc2217Link::Attach(int fd) {
  fd_ = fd;
  state_ = State::Connected;
  connectedAt_ = machine_.Now();
  parser_ = {};
  weDo_ = {};
  theyDo_ = {};
  refusedDo_ = {};
  refusedWill_ = {};
  comPortActive_ = false;
  sentFormat_.reset();
  sentOutputs_.reset();
  confirmed_ = {0, 0, 0, 0};
  // Ask for everything at once; the answers that agree need no reply.
  AppendNegotiation(kWill, kOptionComPort, outgoing_);
  AppendNegotiation(kWill, kOptionBinary, outgoing_);
  AppendNegotiation(kDo, kOptionBinary, outgoing_);
  AppendNegotiation(kWill, kOptionSga, outgoing_);
  AppendNegotiation(kDo, kOptionSga, outgoing_);
  // Our own requests are recorded as if already agreed, so the server's matching DO or WILL
  // changes nothing in Negotiate and gets no reply. A refusal (DONT or WONT) clears the entry
  // again.
  weDo_[kOptionComPort] = weDo_[kOptionBinary] = weDo_[kOptionSga] = true;
  theyDo_[kOptionBinary] = theyDo_[kOptionSga] = true;
  ReportInputs({});
}

void Rfc2217Link::Connect(pc::SerialPort* port) {
  port_ = port;
  // Forgetting what was reported makes ReportInputs tell a new port the current inputs even if
  // they have not changed, and before it gets any waiting data.
  reportedInputs_.reset();
  if (!port_) return received_.Deliver(nullptr);  // nothing waits for a port that is gone
  ReportInputs(inputs_);
  received_.Deliver(port_);
}

// Stored, not sent: several changes between two waits go out as one set of differences from
// ApplySettings.
void Rfc2217Link::SetLineFormat(const pc::LineFormat& format) {
  format_ = format;
}

void Rfc2217Link::SetModemOutputs(const pc::ModemOutputs& outputs) {
  // Compared before outputs_ is overwritten: a repeat of the same outputs does not count as use of
  // the line.
  if (outputs != outputs_) TakeBack();
  outputs_ = outputs;
  received_.FollowRts(outputs.rts);
}

// A byte that arrives while no connection is up is discarded. That includes the byte that triggers
// TakeBack, since the reconnect has at best begun when the state is checked.
void Rfc2217Link::Transmit(uint8_t byte) {
  TakeBack();
  if (state_ != State::Connected) return;
  AppendData(std::span<const uint8_t>(&byte, 1), outgoing_);
  // From 4096 encoded bytes on, a send is made at once; smaller amounts wait for BeforeWait, so
  // that bytes share a send.
  if (outgoing_.size() + toSend_.size() >= kTransmitBatch) Flush();
}

void Rfc2217Link::RoomAvailable() {
  received_.Deliver(port_);
}

void Rfc2217Link::Drain(pc::Nanos deadline) {
  if (state_ != State::Connected) return;
  ApplySettings();
  toSend_.Append(outgoing_);
  outgoing_.clear();
  // The deadline is in machine time, so the host wait gets the time that is left.
  const HostDeadline until(deadline - machine_.Now());
  if (toSend_.FlushBy(fd_, until, true) == FlushResult::Done) WaitForOutputQueue(fd_, until);
}

short Rfc2217Link::PollEvents() const {
  if (state_ == State::Connecting) return POLLOUT;
  short events = 0;
  // With 65536 bytes or more waiting for the port, POLLIN is left out; the unread data then fills
  // the socket's buffer and TCP holds the server back.
  if (received_.size() < kReceiveHighWater) events |= POLLIN;
  if (!toSend_.empty()) events |= POLLOUT;
  return events;
}

void Rfc2217Link::OnPollReady(short revents) {
  if (state_ == State::Connecting) {
    FinishConnect();
    return;
  }
  if (state_ != State::Connected) return;
  if (revents & (POLLIN | POLLHUP | POLLERR)) Receive();
  // Receive may have hung up and closed the socket, so the state is checked a second time.
  if (state_ == State::Connected && (revents & POLLOUT)) Flush();
}

void Rfc2217Link::BeforeWait() {
  if (state_ != State::Connected) return;
  // Settings are encoded first so that they leave in the same Flush.
  ApplySettings();
  Flush();
}

void Rfc2217Link::Receive() {
  uint8_t buffer[4096];
  for (size_t taken = 0; taken < kReceivePerWake && received_.size() < kReceiveHighWater;) {
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // 0 is the server's orderly close, a negative value a broken connection. What was received
    // goes to the port before Hangup resets the modem inputs.
    if (got <= 0) {
      received_.Deliver(port_);
      Hangup(Loss::kClosed);
      return;
    }
    taken += static_cast<size_t>(got);
    parsed_.Clear();
    parser_.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(got)), parsed_);
    // Commands are taken in their place in the stream, so a modem-line change is seen
    // after the bytes that came before it.
    size_t done = 0;
    // dataOffset counts the data bytes before the command. With 5 data bytes and a command at
    // offset 3, bytes 0 to 2 are appended and delivered, the command is handled, and bytes 3 and 4
    // follow after the loop.
    for (const TelnetCommand& command : parsed_.commands) {
      received_.Append(
          std::span<const uint8_t>(parsed_.data).subspan(done, command.dataOffset - done));
      done = command.dataOffset;
      received_.Deliver(port_);
      Handle(command);
    }
    received_.Append(std::span<const uint8_t>(parsed_.data).subspan(done));
    // A short read took all there was: the next poll() tells of more, and of a hangup.
    if (static_cast<size_t>(got) < sizeof buffer) break;
  }
  received_.Deliver(port_);
  // Answers to the server's requests go out now, not at the next idle point.
  if (state_ == State::Connected) Flush();
}

void Rfc2217Link::Handle(const TelnetCommand& command) {
  // The four negotiation verbs have consecutive codes from WILL to DONT, so a range check finds
  // them.
  if (command.verb >= kWill && command.verb <= kDont) {
    Negotiate(command.verb, command.option);
  } else if (const std::optional<ComPortMessage> message = DecodeComPort(command)) {
    HandleComPort(*message);
  }
}

// Each side answers only a request that changes an option's state, so no two peers
// following the rule can loop; an option refused once is not refused again, so a server that
// repeats a request it was denied gets no stream of answers.
void Rfc2217Link::Negotiate(uint8_t verb, uint8_t option) {
  // For an unsupported option, a first DO is answered WONT and a second gets silence. For BINARY,
  // which Attach has already marked, even the first DO needs no answer.
  const bool agree = Supported(option);
  switch (verb) {
    case kDo:
      if (!agree) {
        if (!refusedDo_[option]) AppendNegotiation(kWont, option, outgoing_);
        refusedDo_[option] = true;
      } else if (!weDo_[option]) {
        weDo_[option] = true;
        AppendNegotiation(kWill, option, outgoing_);
      }
      break;
    case kDont:
      if (weDo_[option]) {
        weDo_[option] = false;
        AppendNegotiation(kWont, option, outgoing_);
      }
      break;
    case kWill:
      if (!agree) {
        if (!refusedWill_[option]) AppendNegotiation(kDont, option, outgoing_);
        refusedWill_[option] = true;
      } else if (!theyDo_[option]) {
        theyDo_[option] = true;
        AppendNegotiation(kDo, option, outgoing_);
      }
      break;
    case kWont:
      if (theyDo_[option]) {
        theyDo_[option] = false;
        AppendNegotiation(kDont, option, outgoing_);
      }
      break;
  }
  if (option != kOptionComPort) return;
  // This runs even when no reply was due: the server's DO, agreeing to our WILL, is what starts
  // the COM-PORT commands.
  if (verb == kDo || verb == kWill) StartComPort();
  if (verb == kDont || verb == kWont) {
    // A server without the option is a plain byte pipe: nothing to tell the modem lines.
    comPortActive_ = false;
    ReportInputs(kAlwaysReady);
  }
}

void Rfc2217Link::StartComPort() {
  // A server may send both DO and WILL, or repeat one; the settings must not be sent again for
  // that.
  if (comPortActive_) return;
  comPortActive_ = true;
  sentFormat_.reset();
  sentOutputs_.reset();
  AppendComPortByte(kSetControl, kControlNoFlow, outgoing_);
  AppendComPortByte(kSetLinestateMask, 0, outgoing_);
  AppendComPortByte(kSetModemstateMask, kAllModemChanges, outgoing_);
  ApplySettings();
}

// The server's answers carry our command code plus kServerOffset. Confirmed values are recorded
// and not compared with what was asked; other answers are ignored.
void Rfc2217Link::HandleComPort(const ComPortMessage& message) {
  switch (message.command) {
    case kNotifyModemstate + kServerOffset:
      ReportInputs(ModemInputsFrom(static_cast<uint8_t>(message.value)));
      break;
    case kSetBaudrate + kServerOffset:
      confirmed_.baud = message.value;
      break;
    case kSetDatasize + kServerOffset:
      confirmed_.dataBits = static_cast<uint8_t>(message.value);
      break;
    case kSetParity + kServerOffset:
      confirmed_.parity = ParityFromCode(static_cast<uint8_t>(message.value));
      break;
    case kSetStopsize + kServerOffset:
      confirmed_.stopBits = static_cast<uint8_t>(message.value);
      break;
    default:
      break;
  }
}

void Rfc2217Link::ApplySettings() {
  // Without the option nothing is sent and the sent values stay unset, so StartComPort's call
  // sends the full settings later.
  if (!comPortActive_) return;
  if (sentFormat_ != format_) SendFormatChanges();
  if (sentOutputs_ != outputs_) {
    // With nothing sent yet, both lines are sent; afterwards a change of DTR alone costs one
    // command.
    if (!sentOutputs_ || sentOutputs_->dtr != outputs_.dtr)
      SendControl(outputs_.dtr ? kControlDtrOn : kControlDtrOff);
    if (!sentOutputs_ || sentOutputs_->rts != outputs_.rts)
      SendControl(outputs_.rts ? kControlRtsOn : kControlRtsOff);
    sentOutputs_ = outputs_;
  }
}

void Rfc2217Link::SendFormatChanges() {
  if (!sentFormat_) {
    AppendLineFormat(format_, outgoing_);
  } else {
    // A rate of 0 is held back, since in this protocol it asks for the current rate. It is still
    // recorded below, so going 9600, 0, 9600 sends 9600 again.
    if (sentFormat_->baud != format_.baud && format_.baud != 0)
      AppendBaudrate(format_.baud, outgoing_);
    if (sentFormat_->dataBits != format_.dataBits)
      AppendComPortByte(kSetDatasize, format_.dataBits, outgoing_);
    if (sentFormat_->parity != format_.parity)
      AppendComPortByte(kSetParity, ParityCode(format_.parity), outgoing_);
    if (sentFormat_->stopBits != format_.stopBits)
      AppendComPortByte(kSetStopsize, StopsizeCode(format_.stopBits), outgoing_);
  }
  sentFormat_ = format_;
}

void Rfc2217Link::SendControl(uint8_t value) {
  AppendComPortByte(kSetControl, value, outgoing_);
}

void Rfc2217Link::Flush() {
  if (fd_ < 0) return;
  toSend_.Append(outgoing_);
  outgoing_.clear();
  if (toSend_.Flush(fd_, true) == FlushResult::Failed) return Hangup(Loss::kClosed);
  // What remains is what the socket would not take. Past the limit the server counts as not
  // reading, which keeps the queue from growing without end.
  if (toSend_.size() > options_.transmitLimit) Hangup(Loss::kNotReading);
}

void Rfc2217Link::Hangup(Loss why) {
  close(fd_);
  fd_ = -1;
  state_ = State::Down;
  // Unsent bytes were encoded for the old session and may begin in the middle of a command, so
  // they must not reach the next one. received_ is kept for the port.
  toSend_.Clear();
  outgoing_.clear();
  ReportInputs({});
  // A server dropped for not reading is not counted as a takeover. When one is found, no reconnect
  // is scheduled: the link stays down until TakeBack.
  if (why == Loss::kClosed && TakenOverNow()) {
    takenOver_ = true;
    return Notice(TakenOverText(options_.language, options_.portName, options_.takeBack));
  }
  Notice(why == Loss::kNotReading
             ? NotReadingText(options_.language, options_.portName, Url())
             : ConnectionLostText(options_.language, options_.portName, Url()));
  ScheduleReconnect();
}

// Enough connections within the window that the server closed soon after they were made.
bool Rfc2217Link::TakenOverNow() {
  const pc::Nanos now = machine_.Now();
  if (now - connectedAt_ >= kShortConnection) {
    takeOverAfter_ = 2;  // a port taken back and held is an ordinary port again
    return false;
  }
  // With the limit at 2, short losses at 100 s and 104 s give 1, then 2: taken over. Had the
  // second come at 160 s, the window would be over and the count would start again at 1.
  if (shortLosses_ == 0 || now - firstShortLoss_ >= kTakeOverWindow) {
    shortLosses_ = 0;
    firstShortLoss_ = now;
  }
  if (++shortLosses_ < takeOverAfter_) return false;
  shortLosses_ = 0;
  takeOverAfter_ = 2;
  return true;
}

// The program uses the line after another client took the port: it wants the port back.
void Rfc2217Link::TakeBack() {
  if (!takenOver_) return;
  takenOver_ = false;
  shortLosses_ = 0;
  // After a take back, two short losses are still followed by reconnects, and the third within the
  // window gives the port up.
  takeOverAfter_ = 3;
  Notice(ConnectingAgainText(options_.language, options_.portName, Url()));
  // No reconnect event can be pending here, because Hangup skips ScheduleReconnect when it sets
  // takenOver_.
  StartReconnect();
}

void Rfc2217Link::ScheduleReconnect() {
  if (addressSize_ == 0) return;  // a socket handed over: nowhere to connect to
  reconnectEvent_ = machine_.scheduler().Schedule(machine_.Now() + kReconnectPeriod,
                                                  [this] { StartReconnect(); });
}

void Rfc2217Link::StartReconnect() {
  // The event has fired or was never set, so its id must not be kept for the destructor to cancel.
  reconnectEvent_ = pc::kNoEvent;
  const int fd = addressSize_ == 0 ? -1 : StartConnect(address_, addressSize_);
  if (fd < 0) {
    ScheduleReconnect();
    return;
  }
  fd_ = fd;
  // PollEvents now asks for POLLOUT, and the next wake-up leads to FinishConnect.
  state_ = State::Connecting;
}

void Rfc2217Link::FinishConnect() {
  // A failed attempt is retried after the reconnect period without a notice, as Hangup has already
  // told of the loss.
  if (ConnectError(fd_) != 0) {
    close(fd_);
    fd_ = -1;
    state_ = State::Down;
    ScheduleReconnect();
    return;
  }
  Attach(fd_);
  // Sends the requests that Attach queued, without waiting for the next BeforeWait.
  Flush();
  Notice(ConnectedAgainText(options_.language, options_.portName, Url()));
}

void Rfc2217Link::ReportInputs(const pc::ModemInputs& inputs) {
  inputs_ = inputs;
  // The port hears of changes, not repeats. The value is recorded even with no port, which is why
  // Connect clears it.
  if (reportedInputs_ == inputs) return;
  reportedInputs_ = inputs;
  if (port_) port_->SetModemInputs(inputs);
}

void Rfc2217Link::Notice(const std::string& text) {
  if (options_.notice) options_.notice(text);
}

std::string Rfc2217Link::Url() const {
  return "rfc2217://" + options_.host + ":" + std::to_string(options_.port);
}

}  // namespace host
