#include "host/terminal_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/bios/key_words.h"

namespace host {

TerminalInput::~TerminalInput() {
  machine_.scheduler().Cancel(expiry_);
  machine_.scheduler().Cancel(wake_);
}

void TerminalInput::OnPollReady(short /*revents*/) {
  uint8_t bytes[4096];
  const ssize_t n = read(fd_, bytes, sizeof bytes);
  more_ = n == static_cast<ssize_t>(sizeof bytes);
  if (n > 0) {
    Feed(bytes, static_cast<size_t>(n));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file, or a hung-up terminal: polling it again would return at once forever.
  closed_ = true;
  if (closeWatch_) closeWatch_();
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
  decoder_.TakeEvents(decoded_);
  for (const InputEvent& event : decoded_) {
    if (event.type == InputEvent::Type::Mouse) {
      machine_.mouse().Report(event.col, ScreenRowOf(event.row, hiddenRow_), event.buttons);
      machine_.NoteInput();
    } else {
      if (keyWatch_) keyWatch_();
      if (const auto key = prefix_.Take(event.keyWord)) Queue(*key);
    }
  }
  Pump();
}

namespace {

// A character key: its low byte holds a character (0xE0 marks a grey cursor-pad key).
bool HasCharacter(uint16_t word) {
  const uint8_t low = word & 0xFF;
  return low != 0 && !(low == 0xE0 && (word >> 8) != 0);
}

}  // namespace

// Each key is offered to the BIOS buffer as it comes, so only what arrives while the buffer
// is full waits here and can be passed.
void TerminalInput::Queue(uint16_t word) {
  Pump();
  if (Waiting() >= kMaxWaiting) {
    if (!dropped_)
      Tell("Keys dropped: " + std::to_string(kMaxWaiting) +
           " keys wait already (a paste goes to the board at about 33 characters a second)");
    dropped_ = true;
    return;
  }
  (HasCharacter(word) ? waiting_ : urgent_).push_back(word);
  Pump();
}

void TerminalInput::Tell(std::string_view text) {
  if (notice_) notice_(text);
}

// Keys go to the BIOS buffer while it has room; the rest wait here so none is lost and the
// order of the characters holds. A key moved into an empty buffer just before a wait must end
// that wait at once, as must a Ctrl+Break (its int 1Bh has run); a key moved in behind one the
// program has not taken yet changes nothing it can see (int 16h shows the first), so a paste
// that keeps the buffer full costs no wake-up per key.
void TerminalInput::Pump() {
  bool wakes = false;
  pc::Keyboard& keyboard = machine_.keyboard();
  while (!urgent_.empty() || !waiting_.empty()) {
    std::deque<uint16_t>& from = urgent_.empty() ? waiting_ : urgent_;
    const uint16_t word = from.front();
    if (keyboard.Room() == 0) break;
    wakes = wakes || !keyboard.HasKey();
    if (word == pc::keys::kCtrlBreak) {
      keyboard.PressCtrlBreak();
      wakes = true;
    } else {
      keyboard.PushKey(word);
    }
    from.pop_front();
  }
  if (dropped_ && Waiting() == 0) {
    dropped_ = false;
    Tell("");
  }
  if (wakes && !machine_.scheduler().IsPending(wake_)) {
    wake_ = machine_.scheduler().Schedule(machine_.Now(), [] {});
  }
}

}  // namespace host
