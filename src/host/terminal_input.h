// The terminal's keys and mouse: reads the bytes of the terminal descriptor, decodes them
// with the key decoder, and hands key words to the BIOS keyboard and mouse reports to the mouse
// driver. Keys that do not fit the full type-ahead buffer wait here, in order. Owned by the
// terminal, which registers it with the machine; tests drive it through a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "host/key_decoder.h"
#include "host/prefix_keys.h"
#include "pc/machine.h"
#include "pc/pollable.h"

namespace host {

class TerminalInput final : public pc::InputSource {
 public:
  // `fd` stays owned by the caller.
  TerminalInput(pc::Machine& machine, int fd) : machine_(machine), fd_(fd) {}
  ~TerminalInput() override;
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  int PollFd() const override { return closed_ ? -1 : fd_; }
  void OnPollReady(short revents) override;
  void BeforeWait() override { Pump(); }

  // Called for every key typed, before the program gets it.
  void SetKeyWatch(std::function<void()> watch) { keyWatch_ = std::move(watch); }
  // Bytes that came from the terminal now (OnPollReady reads them from the descriptor).
  void Feed(const uint8_t* bytes, size_t count);
  size_t Waiting() const { return waiting_.size(); }
  // The descriptor reported hang-up or an error: nothing more is read from it.
  bool closed() const { return closed_; }

 private:
  void TakeDecoded();
  void ScheduleExpiry();
  void Pump();

  pc::Machine& machine_;
  int fd_;
  bool closed_ = false;
  std::function<void()> keyWatch_;
  KeyDecoder decoder_;
  PrefixKeys prefix_;
  std::deque<uint16_t> waiting_;
  pc::EventId expiry_ = pc::kNoEvent;
  pc::EventId wake_ = pc::kNoEvent;
};

}  // namespace host
