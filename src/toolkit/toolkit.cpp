/*
 * Returns outstanding dialog buffers to their allocator before undoing the mouse's exit
 * registration.
 */
#include "toolkit/toolkit.h"

namespace toolkit {

Toolkit::~Toolkit() {
  for (char* buffer : dialogBuffers)
    lineBuffers.release(buffer);
  if (mouseShutdownId < 0) return;
  exits.Remove(mouseShutdownId);
  MouseShutdown(*this);
}

}  // namespace toolkit
