/*
 * Splits the text of a DOS path into a drive and a list of names, and joins such a list again,
 * without looking at the host's files.
 */
#include "pc/dos/dos_paths.h"

#include <cctype>

#include "pc/dos/dos_error_codes.h"

namespace pc {

uint16_t ParseDosPath(std::string_view text, const DriveTable& drives, DosPath& path) {
  path = DosPath{};
  path.drive = drives.current();
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    path.drive = std::toupper(static_cast<unsigned char>(text[0])) - 'A';
    text.remove_prefix(2);
  }
  const Drive* drive = drives.Get(path.drive);
  if (!drive) return kDosInvalidDrive;
  const bool absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
  // With WORK\SUB current, "..\A" starts from WORK, SUB, drops SUB and gives WORK, A; "\A" starts
  // empty and gives A.
  if (!absolute) path.parts = drive->currentDir;
  path.endsInSeparator = text.empty() || text.back() == '\\' || text.back() == '/';
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\\/", at);
    // For the last part `end` is npos; the count is then larger than what is left, and substr
    // stops at the end of the text.
    const std::string_view part = text.substr(at, end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!path.parts.empty()) path.parts.pop_back();
      continue;
    }
    path.parts.emplace_back(part);
  }
  return 0;
}

std::string JoinDosDir(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

}  // namespace pc
