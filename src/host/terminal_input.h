// The terminal's keys and mouse: reads the bytes of the terminal descriptor, decodes them
// with the key decoder, and hands key words to the BIOS keyboard and mouse reports to the mouse
// driver. Keys that do not fit the full type-ahead buffer wait here, in order, up to a bound;
// a key without a character (a function or cursor key) passes the waiting characters of a
// paste, so it acts after at most the type-ahead buffer's keys. Owned by the terminal, which
// registers it with the machine; tests drive it through a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_decoder.h"
#include "host/pollable.h"
#include "host/prefix_keys.h"
#include "host/row_fit.h"
#include "pc/machine/machine.h"

namespace host {

class TerminalInput final : public InputSource {
 public:
  // Keys that may wait here: 64 Ki, half an hour of paste at the board's key pace.
  static constexpr size_t kMaxWaiting = 64 * 1024;
  using Notice = std::function<void(std::string_view)>;

  // `fd` stays owned by the caller. `notice` tells the user that keys were dropped because
  // the queue was full, and clears that ("") once the queue has drained.
  TerminalInput(pc::Machine& machine, int fd, Notice notice = nullptr)
      : machine_(machine), fd_(fd), notice_(std::move(notice)) {}
  ~TerminalInput() override;
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  int PollFd() const override { return closed_ ? -1 : fd_; }
  // Keys typed while the program takes none can wait for its next wake-up: read then, before
  // the program takes a key, they queue as they would have on arrival. A read that filled its
  // buffer left more behind, which is read at once.
  bool CanWaitForWakeUp() const override { return !more_ && machine_.InputCanWait(); }
  void OnPollReady(short revents) override;
  void BeforeWait() override { Pump(); }

  // Called for every key typed, before the program gets it.
  void SetKeyWatch(std::function<void()> watch) { keyWatch_ = std::move(watch); }
  // Called once when the terminal reaches its end or hangs up.
  void SetCloseWatch(std::function<void()> watch) { closeWatch_ = std::move(watch); }
  // Bytes that came from the terminal now (OnPollReady reads them from the descriptor).
  void Feed(const uint8_t* bytes, size_t count);
  size_t Waiting() const { return waiting_.size() + urgent_.size(); }
  // The terminal shows the screen without row `hidden` (row_fit.h): mouse rows below it are
  // one lower on the screen. kNoHiddenRow while every row shows.
  void SetHiddenRow(int hidden) { hiddenRow_ = hidden; }
  // The descriptor reported hang-up or an error: nothing more is read from it.
  bool closed() const { return closed_; }

 private:
  void TakeDecoded();
  void Queue(uint16_t word);
  void ScheduleExpiry();
  void Pump();
  void Tell(std::string_view text);

  pc::Machine& machine_;
  int fd_;
  bool closed_ = false;
  bool more_ = false;  // the last read filled its buffer
  std::function<void()> keyWatch_;
  std::function<void()> closeWatch_;
  Notice notice_;
  int hiddenRow_ = kNoHiddenRow;
  KeyDecoder decoder_;
  std::vector<InputEvent> decoded_;  // what the decoder gave last, kept for its storage
  PrefixKeys prefix_;
  std::deque<uint16_t> urgent_;   // keys without a character, ahead of the waiting ones
  std::deque<uint16_t> waiting_;  // characters
  bool dropped_ = false;          // the notice of dropped keys is up
  pc::EventId expiry_ = pc::kNoEvent;
  pc::EventId wake_ = pc::kNoEvent;
};

}  // namespace host
