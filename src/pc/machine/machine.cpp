#include "pc/machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/bios/bios_data_area.h"

namespace pc {

namespace {

std::string Describe(const Where& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + " (" +
         where.function_name() + ")";
}

// The tick count a BIOS would hold now: ticks since local midnight at 18.2 Hz.
uint32_t TicksSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<uint32_t>(seconds * kPitHz / 65536);
}

}  // namespace

// Vector 8 as the BIOS installs it. A type of its own, so the machine can tell that the BIOS
// handler is back in the vector (after a program restores it) and that its ticks are lazy.
struct Machine::BiosTimerVector {
  Machine* machine;
  void operator()(Regs&) const { machine->BiosTimerTick(); }
};

Machine::Machine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      pit_(*clock_, scheduler_, pic_),
      video_(*this),
      keyboard_(*this),
      mouse_(*this, video_),
      dos_(*this, video_),
      hostWait_(clock_->MakeHostWait(scheduler_)) {
  pic_.Attach(io_);
  pit_.Attach(io_);
  pit_.SetSpeakerListener([this](unsigned hertz) {
    if (screen_) screen_->Tone(hertz);
  });
  InstallBios();
  pit_.PowerOn();
}

Machine::~Machine() = default;

void Machine::SetVectorAddress(uint8_t number, uint16_t segment, uint16_t offset) {
  memory_.WriteWord(0, static_cast<uint16_t>(number * 4), offset);
  memory_.WriteWord(0, static_cast<uint16_t>(number * 4 + 2), segment);
}
uint16_t Machine::VectorSegment(uint8_t number) const {
  return memory_.ReadWord(0, static_cast<uint16_t>(number * 4 + 2));
}
uint16_t Machine::VectorOffset(uint8_t number) const {
  return memory_.ReadWord(0, static_cast<uint16_t>(number * 4));
}

void Machine::InstallBios() {
  Memory& mem = memory_;
  mem.WriteWord(bda::kSegment, bda::kEquipment, 0x0021);
  for (int i = 0; i < 4; ++i)
    mem.WriteByte(bda::kSegment, static_cast<uint16_t>(bda::kComTimeout + i), 1);
  for (int i = 0; i < 3; ++i)
    mem.WriteByte(bda::kSegment, static_cast<uint16_t>(bda::kLptTimeout + i), 20);
  mem.WriteDword(bda::kSegment, bda::kTickCount, clock_->IsVirtual() ? 0 : TicksSinceMidnight());
  video_.SetMode(3);
  mem.WriteByte(bda::kBiosIretSegment, bda::kBiosIretOffset, bda::kIretOpcode);

  SetVector(0x08, BiosTimerVector{this});
  SetVector(0x10, [this](Regs& r) { video_.Int10(r); });
  SetVector(0x16, [this](Regs& r) { keyboard_.Int16(r); });
  SetVector(0x1B, [](Regs&) {});
  SetVector(0x1C, [](Regs&) {});
  SetVector(0x21, [this](Regs& r) { dos_.Int21(r); });
  // Without a program's handler, a critical error fails the call.
  SetVector(0x24, [](Regs& r) { r.set_al(3); });
  mouse_.SetInstalled(true);
}

// Vector 8 as the BIOS has it: count the ticks, wrap at midnight, call 1Ch, acknowledge.
void Machine::BiosTimerTick() {
  uint32_t ticks = memory_.ReadDword(bda::kSegment, bda::kTickCount) + 1;
  if (ticks >= bda::kTicksPerDay) {
    ticks = 0;
    memory_.WriteByte(bda::kSegment, bda::kMidnight, 1);
  }
  memory_.WriteDword(bda::kSegment, bda::kTickCount, ticks);
  Regs r;
  Int86(0x1C, r);
  PortOut(0x20, 0x20);
}

void Machine::Service(const Where& where) {
  if (clock_->IsVirtual()) {
    if (++callsWithoutTime_ > watchdogLimit_) {
      callsWithoutTime_ = 0;
      Stall("the program spins without waiting; last machine call at " + Describe(where));
    }
  } else if (interruptsEnabled_) {
    RunEventsUntil(clock_->Now());
  } else if (handlerDepth_ == 0 && !runningEvents_) {
    scheduler_.RunDue(clock_->Now());
  }
  // Inside a handler the events wait for it to end: a tick due meanwhile must reach the
  // handler on its own, not be folded into the one that runs.
  Deliver();
}

void Machine::RunEventsUntil(Nanos until) {
  if (runningEvents_) return;
  runningEvents_ = true;
  while (const std::optional<Nanos> next = scheduler_.NextEvent()) {
    if (*next > until) break;
    clock_->AdvanceTo(*next);
    callsWithoutTime_ = 0;  // each instant is time passing for the handlers it runs
    scheduler_.RunDue(*next);
    Deliver();
  }
  runningEvents_ = false;
}

std::optional<Nanos> Machine::TickWakeTime() const {
  if (vectors_[0x08] && vectors_[0x08]->target<BiosTimerVector>()) return std::nullopt;
  if (!tickNeed_) return pit_.Channel0PulseTime(1);
  const uint32_t ticks = tickNeed_();
  if (ticks == 0) return std::nullopt;
  return pit_.Channel0PulseTime(ticks);
}

std::optional<Nanos> Machine::WakeTime(bool withSlack) const {
  const std::optional<Nanos> event =
      withSlack ? scheduler_.NextDeadlineWithSlack() : scheduler_.NextDeadline();
  std::optional<Nanos> wake = TickWakeTime();
  if (event) wake = wake ? std::min(*wake, *event) : *event;
  // A loop that polls the buttons acts again on every pass while one is held, as it would
  // if it never waited: it gets a pass each frame. With no button down nothing wakes it.
  if (mouse_.ButtonHeld()) {
    const Nanos poll = clock_->Now() + kHeldButtonPoll;
    wake = wake ? std::min(*wake, poll) : poll;
  }
  return wake;
}

void Machine::Deliver() {
  while (interruptsEnabled_) {
    const int irq = pic_.PendingIrq();
    if (irq >= 0) {
      RunHardwareInterrupt(irq, pic_.Acknowledge(irq));
      continue;
    }
    if (!mouse_.HasEvent()) break;
    interruptsEnabled_ = false;
    mouse_.DeliverEvent();
    interruptsEnabled_ = true;
  }
}

void Machine::RunHardwareInterrupt(int irq, uint8_t vector) {
  interruptsEnabled_ = false;
  ++handlerDepth_;
  const auto handler = vectors_[vector];  // the handler may swap its own vector
  if (handler) {
    Regs r;
    (*handler)(r);
  } else {
    // The BIOS's default handler of an unused IRQ only acknowledges it.
    if (irq >= 8) pic_.PortWrite(0xA0, 0x20);
    pic_.PortWrite(0x20, 0x20);
  }
  --handlerDepth_;
  interruptsEnabled_ = true;
}

uint8_t Machine::PortIn(uint16_t port, Where where) {
  Service(where);
  const uint8_t value = io_.Read(port);
  Service(where);
  return value;
}

void Machine::PortOut(uint16_t port, uint8_t value, Where where) {
  Service(where);
  io_.Write(port, value);
  Service(where);
}

void Machine::PortOutWord(uint16_t port, uint16_t value, Where where) {
  Service(where);
  io_.Write(port, value & 0xFF);
  io_.Write(static_cast<uint16_t>(port + 1), value >> 8);
  Service(where);
}

uint16_t Machine::PortInWord(uint16_t port, Where where) {
  Service(where);
  const uint8_t low = io_.Read(port);
  const uint8_t high = io_.Read(static_cast<uint16_t>(port + 1));
  Service(where);
  return static_cast<uint16_t>(low | (high << 8));
}

uint8_t Machine::PeekByte(uint16_t segment, uint16_t offset, Where where) {
  Service(where);
  return memory_.ReadByte(segment, offset);
}

uint16_t Machine::PeekWord(uint16_t segment, uint16_t offset, Where where) {
  Service(where);
  return memory_.ReadWord(segment, offset);
}

void Machine::Int86(uint8_t number, Regs& regs, Where where) {
  Service(where);
  const auto handler = vectors_[number];
  if (handler) (*handler)(regs);
  Service(where);
}

void Machine::EnableInterrupts(Where where) {
  interruptsEnabled_ = true;
  Service(where);
}

void Machine::Idle(Where where) {
  mouse_.ProgramWaited();
  Service(where);
  if (clock_->IsVirtual()) {
    IdleVirtual(where);
  } else {
    IdleReal();
  }
}

void Machine::Sleep(Nanos duration, Where where) {
  clock_->AdvanceTo(clock_->HostNow());  // from the moment of the call, not the last wake-up
  const Nanos until = Now() + duration;
  const EventId wake = scheduler_.Schedule(until, [] {});
  while (Now() < until)
    Idle(where);
  scheduler_.Cancel(wake);
}

void Machine::IdleVirtual(const Where& where) {
  // As on the real clock: the host's queues refill the devices.
  if (hostWait_) hostWait_->BeforeWait();
  if (screen_) screen_->Show(View());
  const std::optional<Nanos> next = WakeTime(false);
  if (const std::optional<Nanos> limit = guard_ ? guard_->LimitBefore(next) : std::nullopt) {
    ++wakeUps_;
    RunEventsUntil(*limit);
    clock_->AdvanceTo(*limit);
    callsWithoutTime_ = 0;
    guard_->LimitReached();
    return;
  }
  if (!next) {
    Stall("the program waits with nothing left to happen at " + Describe(where));
    return;
  }
  ++wakeUps_;
  RunEventsUntil(std::max(*next, clock_->Now()));
  clock_->AdvanceTo(*next);
  callsWithoutTime_ = 0;
}

// A wait that its deadline ended, woken a little late as the host always wakes, ends at the
// deadline: what the program does next (the next character it sends once the transmitter is
// empty) follows on the line's timeline instead of starting a wake-up late each time. The
// deadline is that of the first event due, though the wait may have lasted to the end of its
// slack: the events after it are caught up on by the next waits. A wake much later than
// that (a stopped or overloaded host) takes the host's time, so the clock never lags far
// behind it.
Nanos Machine::WokenAt(Nanos host, std::optional<Nanos> first, std::optional<Nanos> latest,
                       bool onDeadline) const {
  constexpr Nanos kLateWakeLimit = 10 * kMillisecond;
  if (!onDeadline || !first || host < *first) return host;
  if (host - std::max(*first, latest.value_or(*first)) > kLateWakeLimit) return host;
  return std::max(*first, clock_->Now());
}

// Events that fell due by the host's time at the last wake-up run without another wait, one of
// the program's waits at a time: a wake-up that an event's slack let come late catches up on
// the line's timeline (a transfer sends a character each time), and the host sleeps once for
// all of them. Each such wait moves the clock on, up to the host's time, so it ends.
bool Machine::CatchUp() {
  const std::optional<Nanos> due = WakeTime(false);
  if (!due || *due > caughtUpTo_ || *due <= clock_->Now()) return false;
  RunEventsUntil(*due);
  clock_->AdvanceTo(*due);
  Deliver();
  return true;
}

void Machine::IdleReal() {
  if (CatchUp()) return;
  if (hostWait_) hostWait_->BeforeWait();
  if (screen_) screen_->Show(View());
  const std::optional<Nanos> first = WakeTime(false);
  const std::optional<Nanos> latest = WakeTime(true);
  // Without a host wait nothing can end the wait early and nobody waits for the host's time:
  // it ends at once, as a poll of no descriptors whose deadline has passed.
  const bool endedByHost = hostWait_ && hostWait_->WaitUntil(latest);
  ++wakeUps_;
  // One clock read a wake-up: the events that fell due run first, each at its own time, then
  // what the descriptors brought arrives at the time of the wake-up.
  const Nanos host = clock_->HostNow();
  const Nanos now = WokenAt(host, first, latest, !endedByHost);
  caughtUpTo_ = host;
  RunEventsUntil(now);
  clock_->AdvanceTo(now);
  if (hostWait_) hostWait_->DispatchReady();
  RunEventsUntil(now);
  Deliver();
}

void Machine::Stall(const std::string& message) {
  if (guard_) {
    guard_->Stalled(message);
    return;
  }
  std::fprintf(stderr, "virtual PC: %s\n", message.c_str());
  std::abort();
}

void Machine::Bell() {
  if (screen_) screen_->Bell();
}

void Machine::Notice(std::string_view cp437Text) {
  if (screen_) screen_->Notice(cp437Text);
}

void Machine::SetScreen(Screen* screen) {
  screen_ = screen;
}

VideoView Machine::View() const {
  VideoView view = video_.View();
  view.mouseWanted = mouse_.installed() && mouse_.used();
  if (mouse_.installed() && mouse_.CursorVisible()) {
    view.mouseRow = mouse_.CursorRow();
    view.mouseCol = mouse_.CursorCol();
  }
  return view;
}

}  // namespace pc
