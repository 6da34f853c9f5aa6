// The DOS error codes that the file services return in AX with the carry flag set, and the
// answers of an int 24h critical-error handler. Used by the file services and the C runtime.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosInvalidAccessCode = 12;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosCurrentDirectory = 16;
constexpr uint16_t kDosNotSameDevice = 17;
constexpr uint16_t kDosNoMoreFiles = 18;
constexpr uint16_t kDosFileExists = 80;
constexpr uint16_t kDosFailOnInt24 = 83;

// Critical-error codes (low byte of DI in the int 24h call).
constexpr uint16_t kCriticalWriteProtect = 0;
constexpr uint16_t kCriticalNotReady = 2;
constexpr uint16_t kCriticalPaperOut = 9;
constexpr uint16_t kCriticalWriteFault = 10;
constexpr uint16_t kCriticalReadFault = 11;
constexpr uint16_t kCriticalGeneralFailure = 12;

// What the int 24h handler answers in AL.
constexpr uint8_t kCriticalIgnore = 0;
constexpr uint8_t kCriticalRetry = 1;
constexpr uint8_t kCriticalAbort = 2;
constexpr uint8_t kCriticalFail = 3;
// Not one of DOS's answers: what a C runtime's "return to the program" does by unwinding DOS's
// stack from inside the handler. The failing call returns at once with the carry flag set and
// AX = the handler's BX.
constexpr uint8_t kCriticalReturnToProgram = 0xFF;

// DOS file attributes.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

}  // namespace pc
