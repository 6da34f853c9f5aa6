// The English texts of the DOS error codes the error box shows, searched in order and ended
// by the code 0. The same in every language edition.
#pragma once

#include <cstdint>

namespace toolkit {

struct DosErrorText {
  int16_t code;
  const char* text;
};

inline constexpr DosErrorText DosErrorTable[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Not enough handles"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {7, "Memory control blocks destroyed"},
    {8, "Insufficient memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid environment"},
    {15, "Invalid drive"},
    {18, "No files found"},
    {27, "Sector not found"},
    {29, "Write Error"},
    {30, "Read Error"},
    {255, "File too Big"},
    {-1, "DOS Critical Error"},
    {0, nullptr},
};

inline constexpr const char kErrorBoxPrompt[] = "Press any key to continue...";
inline constexpr const char kUnknownErrorPrefix[] = "Unknown Error # ";

}  // namespace toolkit
