// The character lists of the input filter: signs (S), exponent (E), what a file name (F), a
// path (Q) and a wildcard path (W) refuse, punctuation (P, starting with the blank), and the
// national letters (N, code page 437).
#pragma once

namespace toolkit {

inline constexpr char kSignList[] = "+-.";
inline constexpr char kExponentList[] = "+-.Ee";
inline constexpr char kFileNameRefused[] = " ^+=/[]\":;,?*\\<>|";
inline constexpr char kPathRefused[] = " ^+=/[]\";,?*<>|";
inline constexpr char kWildPathRefused[] = " ^+=/[]\";,<>|";
inline constexpr char kPunctList[] = " `~;*!#%&()-_+=|\\{}[]:;\",<>.?/";
inline constexpr char kNationalList[] = "\xAD\xA8\xA0\x82\xA1\xA2\xA3\xA4\xA5\x9A\x81";

}  // namespace toolkit
