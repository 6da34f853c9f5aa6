// The board as an RFC 2217 server on a loopback TCP port: one client at a time, the line
// settings and the PC's DTR and RTS taken from its COM-PORT-OPTION commands, the board's
// lines sent back as modem-state notifications.
#pragma once

#include <string>

#include "host/pollable.h"
#include "vekboard/lines/com_port_protocol.h"
#include "vekboard/lines/host_line.h"

namespace vekboard {

class Rfc2217Line final : public HostLine {
 public:
  // Port 0 takes any free port. Binds 127.0.0.1 only.
  Rfc2217Line(int port, const board::EventLog& log);
  ~Rfc2217Line() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override { board_ = &board; }
  std::string Address() const override;
  std::vector<host::Pollable*> Pollables() override { return {&listener_, &client_}; }
  bool DeliverByte(uint8_t byte) override;
  void SetBoardOutputs(const board::BoardOutputs& outputs) override;

 private:
  // The listening socket: a connection to accept.
  class Listener final : public host::Pollable {
   public:
    explicit Listener(Rfc2217Line& line) : line_(line) {}
    int PollFd() const override { return line_.listen_; }
    void OnPollReady(short) override { line_.Accept(); }

   private:
    Rfc2217Line& line_;
  };
  // The client's socket while there is one.
  class Client final : public host::Pollable {
   public:
    explicit Client(Rfc2217Line& line) : line_(line) {}
    int PollFd() const override { return line_.clientFd_; }
    short PollEvents() const override;
    void OnPollReady(short revents) override;

   private:
    Rfc2217Line& line_;
  };

  void Accept();
  void Receive();
  void Disconnect();
  void Queue(const std::string& bytes);
  void Flush();

  const board::EventLog& log_;
  board::Board* board_ = nullptr;
  int listen_ = -1;
  int clientFd_ = -1;
  Listener listener_{*this};
  Client client_{*this};
  int port_ = 0;
  std::string error_;
  ComPortProtocol protocol_;
  std::string output_;
  bool holding_ = false;
  board::BoardOutputs outputs_;
};

}  // namespace vekboard
