#include "pc/dos/dos.h"

namespace pc {

Dos::Dos(Machine& machine) : machine_(machine) {
  InstallDosConsole(*this, machine);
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
