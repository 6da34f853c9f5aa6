/*
 * Turns a failed host call into what a DOS program would see: a plain error code, or a question
 * put to its int 24h handler. Attempt() runs the call and hands a negative errno to Meet(), which
 * uses CriticalCodeForErrno() to choose between the two: Raise() makes the interrupt and reads the
 * answer, and DosErrorForErrno() supplies the plain code. Attempt() then loops or returns by that
 * answer, while ReportOnce() starts from a result already obtained and has nothing to run again.
 */
#include "pc/dos/dos_critical_error.h"

#include <cerrno>
#include <utility>

#include "pc/core/machine_services.h"
#include "pc/dos/dos_error_codes.h"

namespace pc {

namespace {

constexpr std::pair<int, uint16_t> kDosErrorTable[] = {
    {ENOENT, kDosFileNotFound}, {ENOTDIR, kDosPathNotFound},    {ENAMETOOLONG, kDosPathNotFound},
    {ELOOP, kDosPathNotFound},  {EMFILE, kDosTooManyOpenFiles}, {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied}, {EPERM, kDosAccessDenied},      {EISDIR, kDosAccessDenied},
    {EEXIST, kDosAccessDenied}, {ENOTEMPTY, kDosAccessDenied},  {EBUSY, kDosCurrentDirectory},
    {EBADF, kDosInvalidHandle}, {EXDEV, kDosNotSameDevice},
};

// Error word bits in AH: the operation wrote, and which answers the handler may give.
constexpr uint16_t kWordWrite = 0x0100;
constexpr uint16_t kWordAnswers = 0x3800;  // fail, retry and ignore allowed
constexpr uint16_t kWordNotDisk = 0x8000;

}  // namespace

uint16_t DosErrorForErrno(int error) {
  for (const auto& [host, dos] : kDosErrorTable) {
    if (host == error) return dos;
  }
  // An errno outside the table must still come back as an error, so it becomes access denied;
  // callers can take 0 to mean success.
  return kDosAccessDenied;
}

int CriticalCodeForErrno(int error, bool write) {
  switch (error) {
    case EROFS:
      return kCriticalWriteProtect;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kCriticalNotReady;
    case EIO:
      return write ? kCriticalWriteFault : kCriticalReadFault;
    case ENOSPC:
    case EDQUOT:
      return kCriticalWriteFault;
    default:
      // Write protect is critical code 0, so "not critical" needs a negative value, which Meet()
      // tests for.
      return -1;
  }
}

CriticalErrors::Answer CriticalErrors::Raise(const CriticalPlace& place, uint16_t code,
                                             uint16_t& dosError) {
  ++raised_;
  Regs r;
  // A data write on drive C: gives 0x3800 | 3 << 9 | 0x0100 = 0x3F00, and the drive number 2 below
  // makes it 0x3F02. For a device the low byte stays 0 and bit 15 is set instead.
  r.ax = static_cast<uint16_t>(kWordAnswers | (place.area << 9) | (place.write ? kWordWrite : 0));
  if (place.device) {
    r.ax |= kWordNotDisk;
  } else {
    r.ax |= static_cast<uint16_t>(place.drive & 0xFF);
  }
  r.di = code;
  r.data = const_cast<char*>(place.device);
  machine_.Int86(0x24, r);
  switch (r.al()) {
    case kCriticalIgnore:
      return Answer::Ignore;
    case kCriticalRetry:
      return Answer::Retry;
    case kCriticalReturnToProgram:
      dosError = r.bx;
      return Answer::Fail;
    default:
      // Abort ends the program on DOS; here the program ends through its own return path,
      // so abort fails the call as "fail" does.
      dosError = kDosFailOnInt24;
      return Answer::Fail;
  }
}

CriticalErrors::Answer CriticalErrors::Meet(long result, const CriticalPlace& place,
                                            uint16_t& dosError) {
  const int code = CriticalCodeForErrno(static_cast<int>(-result), place.write);
  if (code < 0) {
    dosError = DosErrorForErrno(static_cast<int>(-result));
    return Answer::Fail;
  }
  return Raise(place, static_cast<uint16_t>(code), dosError);
}

long CriticalErrors::Attempt(const std::function<long()>& call, const CriticalPlace& place,
                             uint16_t& dosError, long ignoredResult) {
  for (;;) {
    const long result = call();
    if (result >= 0) return result;
    // `dosError` is set only with Fail; after Ignore it keeps the value the caller gave it.
    switch (Meet(result, place, dosError)) {
      case Answer::Retry:
        continue;
      case Answer::Ignore:
        return ignoredResult;
      case Answer::Fail:
        return -1;
    }
  }
}

long CriticalErrors::ReportOnce(long result, const CriticalPlace& place, uint16_t& dosError) {
  if (result >= 0) return result;
  switch (Meet(result, place, dosError)) {
    case Answer::Ignore:
      return 0;
    case Answer::Retry:
      dosError = kDosFailOnInt24;
      return -1;
    case Answer::Fail:
      return -1;
  }
  return -1;
}

}  // namespace pc
