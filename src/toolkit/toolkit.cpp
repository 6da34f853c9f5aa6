#include "toolkit/toolkit.h"

namespace toolkit {

Toolkit::~Toolkit() {
  if (mouseShutdownId < 0) return;
  exits.Remove(mouseShutdownId);
  MouseShutdown(*this);
}

}  // namespace toolkit
