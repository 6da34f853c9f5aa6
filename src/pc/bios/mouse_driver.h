// The mouse driver behind int 33h: position in virtual pixels (8 per cell, 16 per cell
// across a 40-column screen), buttons, the counted text cursor, and the event routine that the
// machine runs at its next delivery point, one event at a time and never nested. Every
// program sees every click once, however the terminal bundles it: for a program that polls
// (function 3) a release waits until a state read has shown the button down once; for one
// with an event routine, a button event after another waits until the program has waited
// once (Idle), so it has looked at the press before the release overwrites it.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/core/regs.h"

namespace pc {

class MachineServices;
class VideoAdapter;

// int 33h functions (AX).
constexpr uint16_t kMouseReset = 0x00;
constexpr uint16_t kMouseShow = 0x01;
constexpr uint16_t kMouseHide = 0x02;
constexpr uint16_t kMouseReadState = 0x03;
constexpr uint16_t kMouseMoveTo = 0x04;
constexpr uint16_t kMouseColumnRange = 0x07;
constexpr uint16_t kMouseRowRange = 0x08;
constexpr uint16_t kMouseSetEventRoutine = 0x0C;

// int 33h event mask bits.
constexpr uint16_t kMouseMoved = 0x01;
constexpr uint16_t kMouseLeftPressed = 0x02;
constexpr uint16_t kMouseLeftReleased = 0x04;
constexpr uint16_t kMouseRightPressed = 0x08;
constexpr uint16_t kMouseRightReleased = 0x10;
constexpr uint16_t kMouseMiddlePressed = 0x20;
constexpr uint16_t kMouseMiddleReleased = 0x40;

// Button state bits.
constexpr uint8_t kMouseLeft = 0x01;
constexpr uint8_t kMouseRight = 0x02;
constexpr uint8_t kMouseMiddle = 0x04;

// Where vector 33h points while the driver is loaded: its entry, which starts with a jump.
constexpr uint16_t kMouseDriverSegment = 0x0C00;
constexpr uint16_t kMouseDriverEntry = 0x0010;
constexpr uint8_t kMouseDriverFirstByte = 0xE9;

class MouseDriver {
 public:
  // The video adapter gives the cell size and the screen's extent in pixels.
  MouseDriver(MachineServices& machine, const VideoAdapter& video)
      : machine_(machine), video_(video) {}

  // Whether a driver is loaded: without one, vector 33h stays empty.
  bool installed() const { return installed_; }
  // Loads or unloads the driver: vector 33h follows, its address too (0000:0000 unloaded).
  void SetInstalled(bool on);

  // A program has reset the driver at least once: it uses the mouse.
  bool used() const { return used_; }

  // A report from the host: the pointer is over cell (col, row) with these buttons down.
  // Events for the event routine follow every report; the state that function 3 reads holds
  // a press nobody has read yet, with its place, until the next read.
  void Report(int col, int row, uint8_t buttons);

  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t buttons() const { return buttons_; }
  // A button is down on the host's mouse now (whatever a state read has shown yet).
  bool ButtonHeld() const { return reportedButtons_ != 0; }
  // The show/hide counter: the text cursor is visible at 0, hidden below.
  int cursorCounter() const { return counter_; }
  bool CursorVisible() const { return counter_ >= 0; }
  int CursorRow() const { return y_ / 8; }
  int CursorCol() const { return x_ / CellWidth(); }

  // Runs the next queued event routine call; false when none is due.
  bool DeliverEvent();
  bool HasEvent() const;
  // The program waits (Idle): the button events held back for it may follow.
  void ProgramWaited() { buttonsHeld_ = false; }

  void Int33(Regs& r);

 private:
  struct Event {
    uint16_t mask;
    uint8_t buttons;
    int x, y;
  };
  int CellWidth() const;
  void Reset();
  void Queue(uint16_t mask, uint8_t buttons, int x, int y);
  // Function 3 has shown the state: pressed buttons count as seen, a held report applies.
  void StateRead();

  MachineServices& machine_;
  const VideoAdapter& video_;
  bool installed_ = true;
  bool used_ = false;
  int x_ = 320, y_ = 100;
  uint8_t buttons_ = 0;
  // The host's latest report (what events are computed against), the buttons pressed that no
  // state read has shown yet, and whether the state waits for a read before following it.
  int reportedX_ = 320, reportedY_ = 100;
  uint8_t reportedButtons_ = 0;
  uint8_t unseenPresses_ = 0;
  bool held_ = false;
  int counter_ = -1;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  uint16_t routineMask_ = 0;
  InterruptHandler routine_;
  std::deque<Event> events_;
  bool inRoutine_ = false;
  // A button event reached the routine since the program last waited.
  bool buttonsHeld_ = false;
};

}  // namespace pc
