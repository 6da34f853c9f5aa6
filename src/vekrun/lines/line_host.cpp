#include "vekrun/lines/line_host.h"

#include <algorithm>

namespace vekrun {

void VirtualHost::Idle() {
  const std::optional<pc::Nanos> next = scheduler_.NextEvent();
  if (!next) return;  // nothing will ever happen; the caller's deadline is an event, so never
  clock_.AdvanceTo(std::max(*next, clock_.Now()));
  scheduler_.RunDue(clock_.Now());
}

}  // namespace vekrun
