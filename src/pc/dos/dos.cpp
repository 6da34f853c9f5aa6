/*
 * Dispatches int 21h on AH through a table of handlers; an empty entry returns error 1 in AX with
 * carry set.
 */
#include "pc/dos/dos.h"

namespace pc {

Dos::Dos(MachineServices& machine, const VideoAdapter& video) : machine_(machine), video_(video) {
  InstallDosConsole(*this);
}

void Dos::Int21(Regs& r) {
  const Function& function = functions_[r.ah()];
  if (!function) {
    r.ax = kDosInvalidFunction;
    r.set_carry(true);
    return;
  }
  function(r);
}

}  // namespace pc
