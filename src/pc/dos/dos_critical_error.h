// Critical errors: the host errors that DOS reports through int 24h (a write-protected or
// missing medium, an I/O error, a full disk, a failing printer) and the DOS error codes of all
// other host errors. The file services run their host calls through Attempt().
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

class MachineServices;

// The part of DOS that met the error (bits 1-2 of AH in the error word).
constexpr uint8_t kAreaDos = 0;
constexpr uint8_t kAreaDirectory = 2;
constexpr uint8_t kAreaData = 3;

struct CriticalPlace {
  int drive = 0;  // 0 = A; unused for a character device
  bool write = false;
  uint8_t area = kAreaData;
  // A character device's name (CON, PRN); null for a disk.
  const char* device = nullptr;
};

// The DOS error code of a host errno that is not a critical error.
uint16_t DosErrorForErrno(int error);
// The critical-error code of a host errno, or -1 when DOS would not raise one.
int CriticalCodeForErrno(int error, bool write);

class CriticalErrors {
 public:
  enum class Answer { Fail, Retry, Ignore };

  explicit CriticalErrors(MachineServices& machine) : machine_(machine) {}

  // Calls int 24h with the error word and code; `dosError` is what a failed call returns.
  Answer Raise(const CriticalPlace& place, uint16_t code, uint16_t& dosError);
  // Runs a host call (a result >= 0, or a negative errno) until it succeeds or fails for good.
  // Returns the result, or -1 with `dosError` set; an "ignore" answer gives `ignoredResult`.
  long Attempt(const std::function<long()>& call, const CriticalPlace& place, uint16_t& dosError,
               long ignoredResult = 0);

  // A host result that cannot be tried again (a close): as Attempt, but "retry" fails too.
  long ReportOnce(long result, const CriticalPlace& place, uint16_t& dosError);

  // The int 24h calls so far (tests and the watchdog of a handler that always retries).
  uint64_t raised() const { return raised_; }

 private:
  // A failed host call (a negative errno): a plain DOS error (Fail, `dosError` set), or what
  // the int 24h handler answers to a critical one.
  Answer Meet(long result, const CriticalPlace& place, uint16_t& dosError);

  MachineServices& machine_;
  uint64_t raised_ = 0;
};

}  // namespace pc
