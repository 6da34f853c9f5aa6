// termios2 for custom rates. This file includes no <termios.h>: the kernel's struct termios
// in <asm/termbits.h> would clash with it.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cstdint>

#include "host/serial_device_termios.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace host {

bool SetCustomRate(int fd, uint32_t rate) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = rate;
  tio.c_ospeed = rate;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

uint32_t ReadRate(int fd) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
  return tio.c_ospeed;
}

}  // namespace host
