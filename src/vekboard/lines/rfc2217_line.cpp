/*
 * Serves one TCP client at a time and carries bytes between its socket and the board, with
 * ComPortProtocol doing the coding. Receive feeds what it reads to protocol_ and passes on the
 * settings, modem lines and data that come out. The other way, DeliverByte, Accept and
 * SetBoardOutputs append to output_ through Queue, and Flush sends as much as the socket takes.
 * When DeliverByte refuses a byte it sets holding_; Flush, Receive or Disconnect later clears it
 * and calls LineRoom. Attach must come before polling starts, because board_ is used unchecked.
 */
#include "vekboard/lines/rfc2217_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vekboard {

Rfc2217Line::Rfc2217Line(int port, const board::EventLog& log) : log_(log) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_, 2) != 0) {
    error_ = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return;
  }
  // With port 0 the kernel picks the port, so the real number is read back for Address().
  socklen_t length = sizeof address;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

Rfc2217Line::~Rfc2217Line() {
  if (clientFd_ >= 0) close(clientFd_);
  if (listen_ >= 0) close(listen_);
}

std::string Rfc2217Line::Address() const {
  return "rfc2217://127.0.0.1:" + std::to_string(port_);
}

short Rfc2217Line::Client::PollEvents() const {
  // POLLOUT is asked for only while bytes wait; an idle socket is nearly always writable and would
  // wake the loop without pause.
  return static_cast<short>(POLLIN | (line_.output_.empty() ? 0 : POLLOUT));
}

void Rfc2217Line::Client::OnPollReady(short revents) {
  if (revents & POLLOUT) line_.Flush();
  if (revents & (POLLIN | POLLHUP | POLLERR)) line_.Receive();
}

void Rfc2217Line::Accept() {
  const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // The extra connection is accepted and closed, since one left in the queue would keep the
  // listening socket readable.
  if (clientFd_ >= 0) {
    if (log_) log_("RFC 2217: second client refused");
    close(fd);
    return;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  clientFd_ = fd;
  protocol_ = ComPortProtocol();
  output_.clear();
  if (log_) log_("RFC 2217: client connected");
  Queue(protocol_.Greeting());
  Queue(protocol_.ModemState(outputs_));
  board_->SetPcLines(protocol_.pcLines());
}

void Rfc2217Line::Receive() {
  uint8_t buffer[1024];
  const ssize_t n = read(clientFd_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Disconnect();
  if (n < 0) return;
  const ComPortProtocol::Result result = protocol_.Feed(buffer, static_cast<size_t>(n));
  Queue(result.reply);
  if (result.formatChanged) board_->SetPcLineFormat(protocol_.format());
  if (result.linesChanged) board_->SetPcLines(protocol_.pcLines());
  // holding_ is cleared before LineRoom, so that a DeliverByte refused again during that call can
  // set it anew.
  if (result.suspendChanged && !protocol_.suspended() && holding_) {
    holding_ = false;
    board_->LineRoom();
  }
  for (char c : result.data)
    board_->ReceiveByte(static_cast<uint8_t>(c));
}

void Rfc2217Line::Disconnect() {
  close(clientFd_);
  clientFd_ = -1;
  output_.clear();
  if (log_) log_("RFC 2217: client gone");
  board_->SetPcLines({.dtr = false, .rts = false});
  // With clientFd_ at -1 DeliverByte accepts and drops bytes, so a board held back by the lost
  // client can go on.
  if (holding_) {
    holding_ = false;
    board_->LineRoom();
  }
}

// Without a client the bytes fall off the end of the cable, as on an unplugged line.
bool Rfc2217Line::DeliverByte(uint8_t byte) {
  if (clientFd_ < 0) return true;
  if (protocol_.suspended() || output_.size() >= kOutputLimit) {
    holding_ = true;
    return false;
  }
  Queue(ComPortProtocol::Frame(byte));
  return true;
}

void Rfc2217Line::SetBoardOutputs(const board::BoardOutputs& outputs) {
  outputs_ = outputs;
  if (clientFd_ >= 0) Queue(protocol_.ModemState(outputs));
}

void Rfc2217Line::Queue(const std::string& bytes) {
  output_ += bytes;
  Flush();
}

void Rfc2217Line::Flush() {
  while (clientFd_ >= 0 && !output_.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process. What is not sent stays in output_ for the next POLLOUT.
    const ssize_t n = send(clientFd_, output_.data(), output_.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    output_.erase(0, static_cast<size_t>(n));
  }
  if (holding_ && !protocol_.suspended() && output_.size() < kOutputLimit) {
    holding_ = false;
    board_->LineRoom();
  }
}

}  // namespace vekboard
