#include "host/terminal_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/key_words.h"

namespace host {

TerminalInput::~TerminalInput() {
  machine_.scheduler().Cancel(expiry_);
  machine_.scheduler().Cancel(wake_);
}

void TerminalInput::OnPollReady(short revents) {
  uint8_t bytes[4096];
  const ssize_t n = read(fd_, bytes, sizeof bytes);
  if (n > 0) {
    Feed(bytes, static_cast<size_t>(n));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file, or a hung-up terminal: polling it again would return at once forever.
  if (n == 0 || (revents & (POLLHUP | POLLERR | POLLNVAL))) closed_ = true;
  if (n < 0) closed_ = true;
}

void TerminalInput::Feed(const uint8_t* bytes, size_t count) {
  decoder_.Feed(bytes, count, machine_.Now());
  TakeDecoded();
  ScheduleExpiry();
}

void TerminalInput::ScheduleExpiry() {
  machine_.scheduler().Cancel(expiry_);
  expiry_ = pc::kNoEvent;
  const std::optional<pc::Nanos> deadline = decoder_.Deadline();
  if (!deadline) return;
  expiry_ = machine_.scheduler().Schedule(*deadline, [this, when = *deadline] {
    expiry_ = pc::kNoEvent;
    decoder_.Expire(std::max(when, machine_.Now()));
    TakeDecoded();
    ScheduleExpiry();
  });
}

void TerminalInput::TakeDecoded() {
  for (const InputEvent& event : decoder_.TakeEvents()) {
    if (event.type == InputEvent::Type::Mouse) {
      machine_.mouse().Report(event.col, event.row, event.buttons);
      machine_.NoteInput();
    } else {
      if (keyWatch_) keyWatch_();
      prefix_.Take(event.keyWord, waiting_);
    }
  }
  Pump();
}

// Keys go to the BIOS buffer while it has room; the rest wait here so none is lost and the
// order holds. A key moved in just before a wait must end that wait at once.
void TerminalInput::Pump() {
  bool moved = false;
  while (!waiting_.empty()) {
    const uint16_t word = waiting_.front();
    pc::Keyboard& keyboard = machine_.keyboard();
    if (keyboard.Room() == 0) break;
    if (word == pc::keys::kCtrlBreak) {
      keyboard.PressCtrlBreak();
    } else {
      keyboard.PushKey(word);
    }
    waiting_.pop_front();
    moved = true;
  }
  if (moved && !machine_.scheduler().IsPending(wake_)) {
    wake_ = machine_.scheduler().Schedule(machine_.Now(), [] {});
  }
}

}  // namespace host
