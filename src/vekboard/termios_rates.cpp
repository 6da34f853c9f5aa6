/*
 * One table serves both directions of the lookup between baud rates and termios speed codes, so a
 * rate added there is known both ways.
 */
#include "termios_rates.h"

namespace vekboard {

namespace {

struct Rate {
  uint32_t baud;
  speed_t speed;
};

constexpr Rate kRates[] = {{50, B50},        {75, B75},       {110, B110},     {134, B134},
                           {150, B150},      {200, B200},     {300, B300},     {600, B600},
                           {1200, B1200},    {1800, B1800},   {2400, B2400},   {4800, B4800},
                           {9600, B9600},    {19200, B19200}, {38400, B38400}, {57600, B57600},
                           {115200, B115200}};

}  // namespace

uint32_t BaudOfSpeed(speed_t speed) {
  for (const Rate& rate : kRates)
    if (rate.speed == speed) return rate.baud;
  // B0 ends here too, as the table has no entry for it: the two functions' failure values map to
  // each other.
  return 0;
}

speed_t SpeedOfBaud(uint32_t baud) {
  for (const Rate& rate : kRates)
    if (rate.baud == baud) return rate.speed;
  return B0;
}

}  // namespace vekboard
