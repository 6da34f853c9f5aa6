// The board as an RFC 2217 server on a loopback TCP port: one client at a time, the line
// settings and the PC's DTR and RTS taken from its COM-PORT-OPTION commands, the board's
// lines sent back as modem-state notifications.
#pragma once

#include <string>

#include "com_port_protocol.h"
#include "host_line.h"

namespace vekboard {

class Rfc2217Line final : public HostLine {
 public:
  // Port 0 takes any free port. Binds 127.0.0.1 only.
  Rfc2217Line(int port, const board::EventLog& log);
  ~Rfc2217Line() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override { board_ = &board; }
  std::string Address() const override;
  void AddPollFds(std::vector<pollfd>& fds) const override;
  void OnPoll(const pollfd& ready) override;
  bool DeliverByte(uint8_t byte) override;
  void SetBoardOutputs(const board::BoardOutputs& outputs) override;

 private:
  void Accept();
  void Receive();
  void Disconnect();
  void Queue(const std::string& bytes);
  void Flush();

  const board::EventLog& log_;
  board::Board* board_ = nullptr;
  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::string error_;
  ComPortProtocol protocol_;
  std::string output_;
  bool holding_ = false;
  board::BoardOutputs outputs_;
};

}  // namespace vekboard
