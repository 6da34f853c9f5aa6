// The PC's I/O port space: devices claim port ranges, the machine routes PortIn/PortOut to
// them. Unclaimed ports read 0xFF, as an empty ISA bus does. Tests can log every write.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t PortRead(uint16_t port) = 0;
  virtual void PortWrite(uint16_t port, uint8_t value) = 0;
};

struct PortWrite {
  uint16_t port;
  uint8_t value;
};

class IoBus {
 public:
  // The device answers ports first..first+count-1; a later claim of a port wins.
  void Claim(uint16_t first, uint16_t count, IoDevice* device);
  void Release(IoDevice* device);

  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  void SetLogging(bool on) { logging_ = on; }
  const std::vector<PortWrite>& WriteLog() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  struct Range {
    uint16_t first;
    uint16_t count;
    IoDevice* device;
  };
  IoDevice* Find(uint16_t port) const;

  std::vector<Range> ranges_;
  bool logging_ = false;
  std::vector<PortWrite> log_;
};

}  // namespace pc
