/*
 * Scans a zero-terminated key list; a null list matches nothing.
 */
#include "toolkit/widget.h"

namespace toolkit {

bool InExitKeys(ExitKeyList keys, uint16_t key) {
  for (const uint16_t* k = keys; k && *k; ++k) {
    if (*k == key) return true;
  }
  return false;
}

}  // namespace toolkit
