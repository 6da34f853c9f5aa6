/*
 * Turns a DOS critical error into a screen message and a failure value for the program.
 * InstallCriticalErrorHandler registers a callback that passes the error on to
 * CriticalErrorHandler with the same Xfer.
 */
#include "xfer/core/critical_error.h"

#include <cstring>
#include <string>

#include "dosrt/format.h"
#include "xfer/core/screen.h"
#include "xfer/texts/drive_error_texts.h"

namespace xfer {

namespace {

constexpr uint16_t kNotADisk = 0x8000;

}  // namespace

dosrt::CriticalAnswer CriticalErrorHandler(Xfer& x, uint16_t errorWord, uint16_t errorCode) {
  if (errorWord & kNotADisk) {
    x.console.Print(kDeviceErrorText);
    return dosrt::CriticalAnswer::ReturnToProgram(kCriticalFailureValue);
  }
  // Drive 0 gives 'A', drive 2 gives 'C'.
  const char drive = static_cast<char>('A' + (errorWord & 0xFF));
  const std::string text = dosrt::Sprintf(kDriveErrorFormat, drive, DriveErrorText(errorCode));
  std::strncpy(x.driveMessage, text.c_str(), kDriveMessageSize - 1);
  // strncpy adds no NUL when it cuts a text of 79 or more characters.
  x.driveMessage[kDriveMessageSize - 1] = 0;
  x.console.Print(kDriveAdviceText);
  x.console.Print(x.driveMessage);
  return dosrt::CriticalAnswer::ReturnToProgram(kCriticalFailureValue);
}

void InstallCriticalErrorHandler(Xfer& x) {
  // The callback holds x by reference, so x must outlive its installation.
  x.runtime.SetCriticalErrorHandler([&x](uint16_t errorWord, uint16_t errorCode, const char*) {
    return CriticalErrorHandler(x, errorWord, errorCode);
  });
}

}  // namespace xfer
