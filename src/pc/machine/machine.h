// One virtual PC: clock and scheduler, memory, the I/O bus and its devices, the vector table
// with the CPU's interrupt flag, and the BIOS and DOS services. Programs reach the platform
// only through it; every call is a delivery point for pending interrupts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/mouse_driver.h"
#include "pc/bios/screen.h"
#include "pc/bios/video.h"
#include "pc/chips/pic8259.h"
#include "pc/chips/pit8253.h"
#include "pc/core/clock.h"
#include "pc/core/host_wait.h"
#include "pc/core/io_bus.h"
#include "pc/core/machine_services.h"
#include "pc/core/memory.h"
#include "pc/core/regs.h"
#include "pc/core/scheduler.h"
#include "pc/core/where.h"
#include "pc/dos/dos.h"
#include "pc/machine/virtual_time_guard.h"

namespace pc {

class Machine final : public MachineServices {
 public:
  // How often a waiting program wakes while a mouse button is held.
  static constexpr Nanos kHeldButtonPoll = kSecond / 60;

  // The machine takes the clock that drives it: host::RealClock for programs, VirtualClock in
  // tests. It waits through the host wait the clock makes, if any.
  explicit Machine(std::unique_ptr<Clock> clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- What the programs call ---------------------------------------------------------------
  uint8_t PortIn(uint16_t port, Where where = Where::current());
  void PortOut(uint16_t port, uint8_t value, Where where = Where::current());
  // Low byte to the port, high byte to port + 1.
  void PortOutWord(uint16_t port, uint16_t value, Where where = Where::current());
  uint16_t PortInWord(uint16_t port, Where where = Where::current());
  uint8_t PeekByte(uint16_t segment, uint16_t offset, Where where = Where::current());
  uint16_t PeekWord(uint16_t segment, uint16_t offset, Where where = Where::current());
  // A software interrupt through the vector table.
  void Int86(uint8_t number, Regs& regs, Where where = Where::current()) override;
  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts(Where where = Where::current());
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  InterruptHandler GetVector(uint8_t number) const override {
    return vectors_[number] ? *vectors_[number] : InterruptHandler{};
  }
  void SetVector(uint8_t number, InterruptHandler handler) override {
    vectors_[number] =
        handler ? std::make_shared<const InterruptHandler>(std::move(handler)) : nullptr;
  }
  // The far pointer of a vector in the table at 0000:0000, as function 35h reports it. The
  // callable is what runs; the address and the bytes at it are what a program can inspect
  // (a driver's entry, the BIOS's bare IRET, or 0000:0000 for a vector nobody set).
  void SetVectorAddress(uint8_t number, uint16_t segment, uint16_t offset) override;
  uint16_t VectorSegment(uint8_t number) const override;
  uint16_t VectorOffset(uint8_t number) const override;
  // The program's HLT: returns after the next event or interrupt. Every waiting loop calls it.
  void Idle(Where where = Where::current()) override;
  // Waits until `duration` has passed (Idle in a loop).
  void Sleep(Nanos duration, Where where = Where::current());
  Nanos Now() const override { return clock_->Now(); }
  // How many IRQ 0 ticks from now the program's timer handler next does something visible
  // (1 = the next tick), 0 while no tick matters. With one set, Idle sleeps through the ticks
  // before it and delivers them in order on waking; without one, a program's own handler has
  // every tick wake the machine. The BIOS's own handler never needs a wake-up. nullptr clears.
  using TickNeed = std::function<uint32_t()>;
  void SetTickNeed(TickNeed need) { tickNeed_ = std::move(need); }
  // Whether a key or mouse report typed now can wait for the machine's next wake-up, because
  // the program takes none before it (a key already waits behind a gate that a tick opens):
  // the terminal is then read as each wait ends, and keys typed meanwhile wake nobody.
  // nullptr: never.
  using InputWait = std::function<bool()>;
  void SetInputWait(InputWait canWait) { inputWait_ = std::move(canWait); }
  bool InputCanWait() const { return inputWait_ && inputWait_(); }
  // How often Idle has slept and woken (a measure of the host wake-ups an idle program costs).
  uint64_t wakeUps() const { return wakeUps_; }

  // --- Devices ------------------------------------------------------------------------------
  Clock& clock() { return *clock_; }
  Scheduler& scheduler() override { return scheduler_; }
  Memory& memory() override { return memory_; }
  IoBus& io() override { return io_; }
  Pic8259Pair& pic() { return pic_; }
  Pit8253& pit() { return pit_; }
  VideoAdapter& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  MouseDriver& mouse() { return mouse_; }
  Dos& dos() { return dos_; }
  // The terminal bell (BIOS BEL).
  void Bell() override;
  // A program's hint for the host's notice row, in code page 437.
  void Notice(std::string_view cp437Text);

  // --- Host side ----------------------------------------------------------------------------
  void SetScreen(Screen* screen);
  // What a wait hands to the host first and what ends it early (host::HostLoopOf sets one for a
  // machine whose clock made none).
  HostWait* hostWait() const { return hostWait_.get(); }
  void SetHostWait(std::unique_ptr<HostWait> wait) { hostWait_ = std::move(wait); }
  // A key or mouse report arrived (for waits that end on input).
  void NoteInput() override { ++inputCount_; }
  uint64_t inputCount() const { return inputCount_; }
  // What the screen shows: video memory with the mouse cursor.
  VideoView View() const;
  // Before a host call that may take long: the screen shows what the program drew now,
  // whatever its frame pacing; nothing is drawn when nothing changed.
  void ShowPendingFrame() override {
    if (screen_) screen_->ShowNow(View());
  }

  // --- Virtual time ---------------------------------------------------------------------------
  // Machine calls allowed without virtual time passing before the program counts as spinning.
  static constexpr uint64_t kWatchdogCalls = 20'000'000;
  // The guard of a test or fuzzer (tests/support's TimeGuard), nullptr for none: it decides
  // what a stall does, the watchdog's limit and a time a wait may not pass.
  void SetVirtualTimeGuard(VirtualTimeGuard* guard) {
    guard_ = guard;
    watchdogLimit_ = guard ? guard->CallLimit() : kWatchdogCalls;
  }

 private:
  void Service(const Where& where);
  void Deliver();
  void RunHardwareInterrupt(int irq, uint8_t vector);
  void IdleVirtual(const Where& where);
  void IdleReal();
  // The earliest time a waiting machine must wake: the next event that is not lazy or the
  // tick the program needs. On the real clock an event's slack may be added: it then runs
  // late but at its own time, with whatever woke the machine first.
  std::optional<Nanos> WakeTime(bool withSlack) const;
  std::optional<Nanos> TickWakeTime() const;
  // The machine's time after a real-clock wait: `host`, or the first deadline the wait was
  // for (`latest`: the end of its slack).
  Nanos WokenAt(Nanos host, std::optional<Nanos> first, std::optional<Nanos> latest,
                bool onDeadline) const;
  bool CatchUp();
  // Runs the events due by `until` one instant at a time, delivering the interrupts each
  // raised before the next, so ticks that fell due while asleep all reach their handler.
  void RunEventsUntil(Nanos until);
  void Stall(const std::string& message);
  void InstallBios();
  void BiosTimerTick();
  struct BiosTimerVector;

  std::unique_ptr<Clock> clock_;
  Scheduler scheduler_;
  Memory memory_;
  IoBus io_;
  Pic8259Pair pic_;
  Pit8253 pit_;
  VideoAdapter video_;
  Keyboard keyboard_;
  MouseDriver mouse_;
  Dos dos_;
  // Shared, so an interrupt holds on to its handler (which may swap its own vector) without
  // copying it.
  std::array<std::shared_ptr<const InterruptHandler>, 256> vectors_;
  bool interruptsEnabled_ = true;
  int handlerDepth_ = 0;

  Screen* screen_ = nullptr;
  std::unique_ptr<HostWait> hostWait_;
  uint64_t inputCount_ = 0;
  TickNeed tickNeed_;
  InputWait inputWait_;
  uint64_t wakeUps_ = 0;
  Nanos caughtUpTo_ = 0;  // the host's time at the last wake-up
  bool runningEvents_ = false;

  VirtualTimeGuard* guard_ = nullptr;
  uint64_t watchdogLimit_ = kWatchdogCalls;
  uint64_t callsWithoutTime_ = 0;
};

// cli ... sti around a block: interrupts are held off while the guard lives, and restored to
// what they were (delivering what became pending) when it ends.
class InterruptGuard {
 public:
  explicit InterruptGuard(Machine& machine)
      : machine_(machine), wasEnabled_(machine.InterruptsEnabled()) {
    machine_.DisableInterrupts();
  }
  ~InterruptGuard() {
    if (wasEnabled_) machine_.EnableInterrupts();
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  Machine& machine_;
  bool wasEnabled_;
};

}  // namespace pc
