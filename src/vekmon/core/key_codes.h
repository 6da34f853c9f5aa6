// The key codes of the terminal's key poll: a character, or 256 + scan code for keys without
// one. Named here for the keys the key step and the screens react to.
#pragma once

#include <cstdint>

namespace vekmon {

constexpr int16_t kKeyEsc = 27;
constexpr int16_t kKeyAltB = 304;
constexpr int16_t kKeyF1 = 315;
constexpr int16_t kKeyF2 = 316;
constexpr int16_t kKeyF3 = 317;
constexpr int16_t kKeyF4 = 318;
constexpr int16_t kKeyF5 = 319;
constexpr int16_t kKeyF6 = 320;
constexpr int16_t kKeyF10 = 324;
constexpr int16_t kKeyHome = 327;
constexpr int16_t kKeyUp = 328;
constexpr int16_t kKeyPageUp = 329;
constexpr int16_t kKeyLeft = 331;
constexpr int16_t kKeyRight = 333;
constexpr int16_t kKeyEnd = 335;
constexpr int16_t kKeyDown = 336;
constexpr int16_t kKeyPageDown = 337;
constexpr int16_t kKeyInsert = 338;
constexpr int16_t kKeyDelete = 339;
constexpr int16_t kKeyShiftF1 = 340;
constexpr int16_t kKeyCtrlF1 = 350;

}  // namespace vekmon
