// The texts of the DOS critical-error codes 0-15, German in both editions, and the text of
// any larger code.
#pragma once

#include <array>
#include <cstdint>

namespace xfer {

// The error code is the index, so the order is fixed and no entry may be left out. The escapes are
// code page 437 bytes, 0x81 for ü and 0x84 for ä.
inline constexpr std::array<const char*, 16> DriveErrorTexts = {
    "Diskette ist schreibgesch\x81tzt",     // 0
    "unbekannte Einheit",                   // 1
    "Laufwerk nicht bereit",                // 2
    "unbekanntes Kommando",                 // 3
    "Datenfehler (CRC)",                    // 4
    "falsche L\x84nge (Request-Struktur)",  // 5
    "Suchfehler",                           // 6
    "unbekannter Mediumstyp",               // 7
    "Sektor nicht gefunden",                // 8
    "Drucker hat kein Papier",              // 9
    "Schreibfehler",                        // 10
    "Lesefehler",                           // 11
    "allgemeiner Fehler",                   // 12
    "unbekannter Fehler",                   // 13
    "unbekannter Fehler",                   // 14
    "ung\x81ltiger Diskettenwechsel",       // 15
};

inline constexpr char kUnknownDriveErrorText[] = "unbekannter Fehler";

// Codes 0 to 15 pick their entry, and 16 is the first to get the fallback text. The code is
// unsigned, so one bound check is enough.
inline const char* DriveErrorText(uint16_t code) {
  return code < DriveErrorTexts.size() ? DriveErrorTexts[code] : kUnknownDriveErrorText;
}

}  // namespace xfer
