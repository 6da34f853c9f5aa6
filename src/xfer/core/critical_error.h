// xfer's DOS critical-error handler: a failing drive or printer is told on the screen, at the
// cursor in the current window, and the DOS call fails back to the program; nothing asks
// abort, retry or ignore.
#pragma once

#include <cstdint>

#include "dosrt/runtime.h"
#include "xfer/core/xfer.h"

namespace xfer {

// The error value a failed DOS call then returns.
constexpr uint16_t kCriticalFailureValue = 2;

inline constexpr char kDeviceErrorText[] = "Ger\x84tefehler";
inline constexpr char kDriveAdviceText[] =
    "\n\r\x9A"
    "ber Menu DIR Laufwerk wechseln";
inline constexpr char kDriveErrorFormat[] = "\n\rFehler bei Laufwerk %c: %s!\r\n";

// `errorWord`: AX of the error (bit 15 set: not a disk; low byte: the drive, 0 = A);
// `errorCode`: the low byte of DI.
dosrt::CriticalAnswer CriticalErrorHandler(Xfer& x, uint16_t errorWord, uint16_t errorCode);
// Installs it on int 24h; installing it again changes nothing.
void InstallCriticalErrorHandler(Xfer& x);

}  // namespace xfer
