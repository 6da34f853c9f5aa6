// Paces the terminal's frames: at most one per frame period, and a change that comes too soon
// after the last frame is drawn by a wake-up on the machine's scheduler at the frame time, so
// no change waits longer than one frame. Used by the terminal screen.
#pragma once

#include <functional>

#include "pc/core/scheduler.h"
#include "pc/core/time.h"

namespace host {

class FramePacer {
 public:
  static constexpr pc::Nanos kFramePeriod = pc::kSecond / 60;

  // `draw` draws the current state; it runs inside Changed() or from the scheduler.
  FramePacer(pc::Scheduler& scheduler, std::function<void()> draw)
      : scheduler_(scheduler), draw_(std::move(draw)) {}
  ~FramePacer() { scheduler_.Cancel(wake_); }
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // Something to draw appeared at `now`.
  void Changed(pc::Nanos now);
  // A frame was drawn at `now` outside the pacer (a forced full redraw).
  void Drawn(pc::Nanos now);
  bool WakePending() const { return scheduler_.IsPending(wake_); }

 private:
  void Draw(pc::Nanos now);

  pc::Scheduler& scheduler_;
  std::function<void()> draw_;
  bool drewBefore_ = false;
  pc::Nanos lastFrame_ = 0;
  pc::EventId wake_ = pc::kNoEvent;
};

}  // namespace host
