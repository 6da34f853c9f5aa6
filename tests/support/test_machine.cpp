/*
 * Runs a PC whose time moves only through Idle(), with user input laid out beforehand as scheduler
 * events. Keys, mouse reports and wake-ups share the machine's one scheduler, so they fall between
 * a program's own events in time order. The guard turns a stall or a passed limit into an
 * exception that unwinds the program under test.
 */
#include "support/test_machine.h"

#include "pc/bios/key_words.h"

namespace pc {

namespace {

session::PcOptions OnTheVirtualClock(session::PcOptions options) {
  options.clock = session::PcClock::kVirtual;
  return options;
}

}  // namespace

TestMachine::TestMachine(session::PcOptions options)
    : pc_(OnTheVirtualClock(std::move(options))), machine_(pc_.machine()) {
  machine_.io().SetLogging(true);
  // Without a handler the guard would abort the whole test process.
  guard_.SetStallHandler([](const std::string& message) { throw MachineStalled(message); });
}

void TestMachine::RunFor(Nanos duration) {
  const Nanos until = Now() + duration;
  // An empty event gives Idle() a reason to stop at `until`; otherwise it could run on to a later
  // event, or stall with none left.
  const EventId wake = machine_.scheduler().Schedule(until, [] {});
  while (Now() < until)
    machine_.Idle();
  machine_.scheduler().Cancel(wake);
}

bool TestMachine::RunUntil(const std::function<bool()>& done, Nanos limit) {
  const Nanos until = Now() + limit;
  const EventId wake = machine_.scheduler().Schedule(until, [] {});
  // The condition is asked before the first Idle(), so one that already holds costs no virtual
  // time.
  while (!done() && Now() < until)
    machine_.Idle();
  machine_.scheduler().Cancel(wake);
  // Asked again because it may have come true just as the limit was reached; `done` must therefore
  // bear being called once more after it held.
  return done();
}

void TestMachine::RunProgram(const std::function<void()>& program, Nanos limit) {
  const Nanos until = Now() + limit;
  guard_.SetTimeLimit(until, [until] {
    throw TimeLimitReached("still waiting at virtual time " + std::to_string(until) + " ns");
  });
  try {
    program();
  } catch (...) {
    // The limit is an absolute time, so if it stayed set, the next run would hit it.
    guard_.SetTimeLimit(std::nullopt);
    throw;
  }
  guard_.SetTimeLimit(std::nullopt);
}

void TestMachine::DeliverKey(uint16_t word) {
  // Even a lone key goes through the queue, so it cannot overtake keys still waiting for room.
  pendingKeys_.push_back(word);
  PumpKeys();
}

// A full type-ahead buffer keeps the rest waiting, in order, as a host would.
void TestMachine::PumpKeys() {
  while (!pendingKeys_.empty() && machine_.keyboard().PushKey(pendingKeys_.front())) {
    pendingKeys_.pop_front();
  }
  // One retry serves all waiting keys, however many arrive while the buffer is full.
  if (!pendingKeys_.empty() && !machine_.scheduler().IsPending(pumpEvent_)) {
    pumpEvent_ = machine_.scheduler().Schedule(Now() + kMillisecond, [this] { PumpKeys(); });
  }
}

void TestMachine::TypeKeys(const std::vector<uint16_t>& words, Nanos delay, Nanos gap) {
  Nanos at = Now() + delay;
  for (uint16_t word : words) {
    // With no delay and a gap of 80 ms, three words arrive 0, 80 and 160 ms from now.
    machine_.scheduler().Schedule(at, [this, word] { DeliverKey(word); });
    at += gap;
  }
}

void TestMachine::TypeText(std::string_view text, Nanos delay, Nanos gap) {
  std::vector<uint16_t> words;
  for (char ch : text)
    words.push_back(keys::ForChar(static_cast<uint8_t>(ch)));
  TypeKeys(words, delay, gap);
}

void TestMachine::MouseMove(int col, int row, Nanos delay) {
  // The buttons are read when the event fires, so a move that falls between a press and its
  // release reports the button as held.
  machine_.scheduler().Schedule(
      Now() + delay, [this, col, row] { machine_.mouse().Report(col, row, mouseButtons_); });
}

void TestMachine::MousePress(uint8_t button, int col, int row, Nanos delay) {
  machine_.scheduler().Schedule(Now() + delay, [this, button, col, row] {
    // Buttons are bits: pressing 1 and then 2 reports 3, and releasing 1 leaves 2.
    mouseButtons_ |= button;
    machine_.mouse().Report(col, row, mouseButtons_);
  });
}

void TestMachine::MouseRelease(uint8_t button, int col, int row, Nanos delay) {
  machine_.scheduler().Schedule(Now() + delay, [this, button, col, row] {
    mouseButtons_ &= ~button;
    machine_.mouse().Report(col, row, mouseButtons_);
  });
}

std::string TestMachine::Row(int row) const {
  std::string text;
  for (int col = 0; col < machine_.video().columns(); ++col)
    text += static_cast<char>(Char(row, col));
  return text;
}

std::vector<std::string> TestMachine::Rows() const {
  std::vector<std::string> rows;
  for (int row = 0; row < machine_.video().rows(); ++row)
    rows.push_back(Row(row));
  return rows;
}

uint8_t TestMachine::Char(int row, int col) const {
  return machine_.video().CharAt(row, col);
}
uint8_t TestMachine::Attr(int row, int col) const {
  return machine_.video().AttrAt(row, col);
}

std::vector<PortWrite> TestMachine::PortWritesTo(uint16_t first, uint16_t count) const {
  std::vector<PortWrite> writes;
  for (const PortWrite& w : machine_.io().WriteLog()) {
    // The first test keeps the difference from going negative. With first 0x3F8 and count 8, ports
    // 0x3F8 to 0x3FF match.
    if (w.port >= first && w.port - first < count) writes.push_back(w);
  }
  return writes;
}

}  // namespace pc
