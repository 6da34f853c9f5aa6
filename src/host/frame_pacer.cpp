#include "host/frame_pacer.h"

namespace host {

void FramePacer::Changed(pc::Nanos now) {
  if (WakePending()) return;  // the frame already booked draws this change too
  const pc::Nanos due = lastFrame_ + kFramePeriod;
  if (!drewBefore_ || now >= due) {
    Draw(now);
    return;
  }
  wake_ = scheduler_.Schedule(due, [this, due] { Draw(due); });
}

void FramePacer::Drawn(pc::Nanos now) {
  scheduler_.Cancel(wake_);
  drewBefore_ = true;
  lastFrame_ = now;
}

void FramePacer::Draw(pc::Nanos now) {
  Drawn(now);
  draw_();
}

}  // namespace host
