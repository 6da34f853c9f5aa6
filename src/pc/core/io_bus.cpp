/*
 * Routes port accesses to claimed ranges, searching from the newest claim back, so an overlapping
 * claim shadows the older one until it is released.
 */
#include "pc/core/io_bus.h"

#include <algorithm>

namespace pc {

void IoBus::Claim(uint16_t first, uint16_t count, IoDevice* device) {
  ranges_.push_back({first, count, device});
}

void IoBus::Release(IoDevice* device) {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
}

IoDevice* IoBus::Find(uint16_t port) const {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it) {
    if (port >= it->first && port - it->first < it->count) return it->device;
  }
  return nullptr;
}

uint8_t IoBus::Read(uint16_t port) {
  IoDevice* device = Find(port);
  return device ? device->PortRead(port) : 0xFF;
}

void IoBus::Write(uint16_t port, uint8_t value) {
  // Logged before the lookup, so a write to an unclaimed port is recorded too.
  if (logging_) log_.push_back({port, value});
  if (IoDevice* device = Find(port)) device->PortWrite(port, value);
}

}  // namespace pc
