/*
 * Turns the host's pointer reports into two views of one mouse: the state that function 3 polls
 * and a queue of events for the program's routine. Report compares each report with the one
 * before, updates the polled state unless a quick release is being held back, and queues the
 * changes. DeliverEvent later takes one event off the queue and calls the routine with it. Int33
 * serves the program's calls; a reset or a new routine drops the events still queued.
 */
#include "pc/bios/mouse_driver.h"

#include <algorithm>

#include "pc/bios/video.h"
#include "pc/core/machine_services.h"

namespace pc {

void MouseDriver::SetInstalled(bool on) {
  installed_ = on;
  machine_.SetVector(0x33, on ? InterruptHandler([this](Regs& r) { Int33(r); }) : nullptr);
  machine_.SetVectorAddress(0x33, on ? kMouseDriverSegment : 0, on ? kMouseDriverEntry : 0);
  if (on)
    machine_.memory().WriteByte(kMouseDriverSegment, kMouseDriverEntry, kMouseDriverFirstByte);
}

int MouseDriver::CellWidth() const {
  // Both widths span 640 virtual pixels: 80 columns of 8 or 40 of 16.
  return video_.columns() == 80 ? 8 : 16;
}

void MouseDriver::Report(int col, int row, uint8_t buttons) {
  const int x = std::clamp(col * CellWidth(), minX_, maxX_);
  const int y = std::clamp(row * 8, minY_, maxY_);
  uint16_t mask = 0;
  if (x != reportedX_ || y != reportedY_) mask |= kMouseMoved;
  const uint8_t previousButtons = reportedButtons_;
  // Going from left down (1) to right down (2) gives pressed 2 and released 1.
  const uint8_t pressed = buttons & ~reportedButtons_;
  const uint8_t released = reportedButtons_ & ~buttons;
  if (pressed & kMouseLeft) mask |= kMouseLeftPressed;
  if (released & kMouseLeft) mask |= kMouseLeftReleased;
  if (pressed & kMouseRight) mask |= kMouseRightPressed;
  if (released & kMouseRight) mask |= kMouseRightReleased;
  if (pressed & kMouseMiddle) mask |= kMouseMiddlePressed;
  if (released & kMouseMiddle) mask |= kMouseMiddleReleased;
  reportedX_ = x;
  reportedY_ = y;
  reportedButtons_ = buttons;
  // A terminal often hands over a click's press and release in one read: the release of a
  // press that no state read has shown waits, so a program that polls still sees the click.
  if (released & unseenPresses_) held_ = true;
  // After a press and release with no read between, buttons_ and the position stay at the press;
  // the next StateRead copies in the latest report.
  if (!held_) {
    unseenPresses_ |= pressed;
    x_ = x;
    y_ = y;
    buttons_ = buttons;
  }
  if (mask == 0) return;
  machine_.NoteInput();
  // A terminal that reports only buttons moves the pointer with the press: the routine sees
  // the move first and then the press where it landed, not a press made while moving.
  const uint16_t buttonMask = mask & ~kMouseMoved;
  if ((mask & kMouseMoved) && buttonMask != 0) {
    Queue(kMouseMoved, previousButtons, x, y);
    Queue(buttonMask, buttons, x, y);
  } else {
    Queue(mask, buttons, x, y);
  }
}

void MouseDriver::Queue(uint16_t mask, uint8_t buttons, int x, int y) {
  if (routine_ && (mask & routineMask_)) events_.push_back({mask, buttons, x, y});
}

bool MouseDriver::HasEvent() const {
  if (events_.empty() || inRoutine_) return false;
  // Only the front event is tested, so a move queued behind a waiting button event waits too and
  // the order holds.
  return !(buttonsHeld_ && (events_.front().mask & ~kMouseMoved) != 0);
}

void MouseDriver::StateRead() {
  unseenPresses_ &= ~buttons_;
  if (!held_) return;
  held_ = false;
  x_ = reportedX_;
  y_ = reportedY_;
  buttons_ = reportedButtons_;
  unseenPresses_ = 0;
}

bool MouseDriver::DeliverEvent() {
  if (!HasEvent()) return false;
  const Event event = events_.front();
  events_.pop_front();
  if ((event.mask & ~kMouseMoved) != 0) buttonsHeld_ = true;
  Regs r;
  r.ax = event.mask & routineMask_;
  r.bx = event.buttons;
  r.cx = static_cast<uint16_t>(event.x);
  r.dx = static_cast<uint16_t>(event.y);
  // Makes HasEvent false until the routine returns, so a nested DeliverEvent does nothing.
  inRoutine_ = true;
  InterruptHandler routine = routine_;  // the routine may replace itself
  routine(r);
  inRoutine_ = false;
  return true;
}

void MouseDriver::Reset() {
  const bool tall = video_.rows() > 25;
  // At 80 columns this is 80 * 8 - 1 = 639, which puts the pointer at x 320.
  maxX_ = video_.columns() * CellWidth() - 1;
  maxY_ = tall ? video_.rows() * 8 - 1 : 199;
  minX_ = minY_ = 0;
  x_ = (maxX_ + 1) / 2;
  y_ = (maxY_ + 1) / 2;
  reportedX_ = x_;
  reportedY_ = y_;
  buttons_ = reportedButtons_;
  unseenPresses_ = 0;
  held_ = false;
  counter_ = -1;
  routine_ = nullptr;
  routineMask_ = 0;
  events_.clear();
  buttonsHeld_ = false;
}

void MouseDriver::Int33(Regs& r) {
  switch (r.ax) {
    case kMouseReset:
      used_ = true;
      Reset();
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case kMouseShow:
      // The counter stops at 0, so extra shows are not saved up, while two hides from 0 need two
      // shows.
      if (counter_ < 0) ++counter_;
      break;
    case kMouseHide:
      --counter_;
      break;
    case kMouseReadState:
      r.bx = buttons_;
      r.cx = static_cast<uint16_t>(x_);
      r.dx = static_cast<uint16_t>(y_);
      StateRead();
      break;
    case kMouseMoveTo:
      // A held release is applied first, so the old press is not read later at the new position.
      StateRead();
      // CX is taken as signed: 0xFFFF is -1 and lands on minX_ when the range starts at 0.
      // reportedX_ moves too, so the next report is compared with the new place.
      x_ = reportedX_ = std::clamp<int>(static_cast<int16_t>(r.cx), minX_, maxX_);
      y_ = reportedY_ = std::clamp<int>(static_cast<int16_t>(r.dx), minY_, maxY_);
      break;
    case kMouseColumnRange:
      minX_ = std::min<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      maxX_ = std::max<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      x_ = std::clamp(x_, minX_, maxX_);
      break;
    case kMouseRowRange:
      minY_ = std::min<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      maxY_ = std::max<int>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      y_ = std::clamp(y_, minY_, maxY_);
      break;
    case kMouseSetEventRoutine:
      routineMask_ = r.cx;
      routine_ = r.code;
      events_.clear();
      buttonsHeld_ = false;
      break;
    default:
      break;
  }
}

}  // namespace pc
