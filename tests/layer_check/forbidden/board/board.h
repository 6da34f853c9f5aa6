// The board folder, on the PC.
#pragma once
#include "pc/pc.h"
inline int Board() {
  return Pc();
}
