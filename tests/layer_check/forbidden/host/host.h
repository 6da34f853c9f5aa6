// The host folder, on the PC.
#pragma once
#include "pc/pc.h"
inline int Host() {
  return Pc();
}
