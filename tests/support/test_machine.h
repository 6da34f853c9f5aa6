// A PC on the virtual clock for tests, assembled as every PC is (the options add drives, BIOS
// services and the like): scripted keys and mouse, runs with a time limit, the screen as text
// and cells, and the log of port writes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "support/time_guard.h"

namespace pc {

// Thrown out of the program's wait when a run passes its time limit.
struct TimeLimitReached : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown when the program spins without waiting or waits for nothing.
struct MachineStalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TestMachine {
 public:
  // The options' clock is always the virtual one.
  explicit TestMachine(session::PcOptions options = {});

  Machine& machine() { return machine_; }
  // The PC around the machine: its drives, file services and COM ports.
  session::Pc& pc() { return pc_; }
  Machine* operator->() { return &machine_; }
  // Stalls throw MachineStalled; RunProgram sets the time limit.
  TimeGuard& guard() { return guard_; }
  Nanos Now() const { return machine_.Now(); }

  // --- Time ---------------------------------------------------------------------------------
  // Lets `duration` of virtual time pass with no program running.
  void RunFor(Nanos duration);
  // Idles until `done` holds; false if `limit` passed first.
  bool RunUntil(const std::function<bool()>& done, Nanos limit);
  // Runs program code that may wait; throws TimeLimitReached if it is still waiting after
  // `limit` of virtual time.
  void RunProgram(const std::function<void()>& program, Nanos limit);

  // --- Keyboard and mouse -------------------------------------------------------------------
  // Key words arrive `delay` from now, then each `gap` after the one before.
  void TypeKeys(const std::vector<uint16_t>& words, Nanos delay = 0, Nanos gap = 0);
  // Characters typed on the US layout.
  void TypeText(std::string_view text, Nanos delay = 0, Nanos gap = 0);
  void MouseMove(int col, int row, Nanos delay = 0);
  void MousePress(uint8_t button, int col, int row, Nanos delay = 0);
  void MouseRelease(uint8_t button, int col, int row, Nanos delay = 0);

  // --- Screen -------------------------------------------------------------------------------
  // The characters of a row of the active page (code page 437 bytes).
  std::string Row(int row) const;
  std::vector<std::string> Rows() const;
  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;

  // --- Port writes --------------------------------------------------------------------------
  std::vector<PortWrite> PortWrites() const { return machine_.io().WriteLog(); }
  // Only the writes to ports first..first+count-1.
  std::vector<PortWrite> PortWritesTo(uint16_t first, uint16_t count = 1) const;
  void ClearPortWrites() { machine_.io().ClearLog(); }

 private:
  void DeliverKey(uint16_t word);
  void PumpKeys();

  session::Pc pc_;
  Machine& machine_;
  TimeGuard guard_{machine_};
  std::deque<uint16_t> pendingKeys_;
  EventId pumpEvent_ = kNoEvent;
  uint8_t mouseButtons_ = 0;
};

}  // namespace pc
