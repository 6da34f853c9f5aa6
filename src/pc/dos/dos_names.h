// DOS file names: the 8.3 test, the unique upper-case aliases that stand for host names that
// are not 8.3, and the wildcard match of find first/next. Pure; used by the directory reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A name DOS could hold as it is: 1-8 characters, optionally a dot and 1-3 more, all of them
// letters, digits or DOS's punctuation. Lower case counts as valid (DOS shows it upper case).
bool IsDosName(std::string_view name);
std::string DosUpper(std::string_view name);
bool DosEqual(std::string_view a, std::string_view b);
// The DOS names of a directory's host names, in the same order. Valid names are shown upper
// case; the others, and the later of two valid names that differ only in case, get NAME~N.EXT
// aliases. Assignment follows the sorted host names, so a listing's order does not change it.
std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames);
// A name as the program typed it (code page 437) spelled in UTF-8, the host's spelling:
// "GR\x81\xE1E.BIN" gives "GRüßE.BIN".
std::string DosNameAsUtf8(std::string_view name);
// The match of a name against a pattern with * and ?, field by field as DOS does (name and
// extension apart; a ? also matches the end of a field; "*" alone matches no extension).
bool DosPatternMatches(std::string_view pattern, std::string_view name);

}  // namespace pc
