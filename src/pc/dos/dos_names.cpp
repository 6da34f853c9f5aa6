/*
 * Gives the host names of a directory unique DOS 8.3 names and matches such names against wildcard
 * patterns. DosNamesFor first lets names that already fit keep their upper-case form, then has
 * AliasFor number the rest, both against one table of taken names. Matching brings pattern and
 * name into the same 11-character form and compares them position by position. Case folding covers
 * ASCII letters only and ignores the locale.
 */
#include "pc/dos/dos_names.h"

#include "pc/dos/cp437_table.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>

namespace pc {

namespace {

constexpr std::string_view kDosPunctuation = "!#$%&'()-@^_`{}~";

bool IsDosChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
         kDosPunctuation.find(c) != std::string_view::npos;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The limit counts characters kept, not read: "my file" with limit 6 gives "MYFILE".
std::string Cleaned(std::string_view text, size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() == limit) break;
    if (IsDosChar(c)) out += Upper(c);
  }
  return out;
}

// The aliases given so far and, per stem and extension, the lowest number not yet tried: every
// number below it is taken, so each alias costs a few probes however many share its stem.
struct AliasTable {
  std::set<std::string> taken;
  std::map<std::string, int> nextNumber;
};

// NAME~N.EXT with the lowest free N, the name cut so that the whole stays within 8 characters.
std::string AliasFor(std::string_view hostName, AliasTable& table) {
  const size_t dot = hostName.rfind('.');
  // A leading dot starts no extension: ".bashrc" becomes BASHRC~1, while "a.tar.gz" becomes
  // ATAR~1.GZ.
  const bool hasExt = dot != std::string_view::npos && dot > 0;
  std::string base = Cleaned(hasExt ? hostName.substr(0, dot) : hostName, 6);
  if (base.empty()) base = "_";
  const std::string ext = hasExt ? Cleaned(hostName.substr(dot + 1), 3) : "";
  // A reference into the table, so the loop's progress is kept for the next name with this stem
  // and extension.
  int& n = table.nextNumber.try_emplace(base + "." + ext, 1).first->second;
  for (;; ++n) {
    const std::string tail = "~" + std::to_string(n);
    // A longer number shortens the stem: LONGNA~1 to LONGNA~9, then LONGN~10. Different stems can
    // meet this way, so the insert below has the last word.
    std::string alias = base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
    if (!ext.empty()) alias += "." + ext;
    if (table.taken.insert(alias).second) return alias;
  }
}

// The 11 characters of a name's FCB form: name padded to 8, extension to 3; a * fills the
// rest of its field with ?.
std::array<char, 11> FcbForm(std::string_view text) {
  std::array<char, 11> fcb;
  fcb.fill(' ');
  // Splitting at the dot would leave these two without a name part.
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), fcb.begin());
    return fcb;
  }
  const size_t dot = text.find('.');
  auto fill = [&fcb](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      // Whatever follows the * in its field is dropped: "A*B.TXT" becomes A, seven ?, then TXT.
      if (part[i] == '*') {
        std::fill(fcb.begin() + at + i, fcb.begin() + at + width, '?');
        return;
      }
      fcb[at + i] = Upper(part[i]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  // Without a dot the extension stays blank, so "*" matches only names without one, unlike "*.*".
  if (dot != std::string_view::npos) fill(text.substr(dot + 1), 8, 3);
  return fcb;
}

}  // namespace

bool IsDosName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosChar)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = name.substr(dot + 1);
  // A second dot fails here, since a dot is no DOS character; so does a trailing dot, by its empty
  // extension.
  return !ext.empty() && ext.size() <= 3 && std::all_of(ext.begin(), ext.end(), IsDosChar);
}

std::string DosUpper(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), Upper);
  return out;
}

bool DosEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

std::vector<std::string> DosNamesFor(const std::vector<std::string>& hostNames) {
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting makes the aliases independent of the order in which the host lists the names.
  std::sort(order.begin(), order.end(),
            [&hostNames](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  std::vector<std::string> dosNames(hostNames.size());
  AliasTable aliases;
  for (size_t i : order) {
    if (!IsDosName(hostNames[i])) continue;
    std::string upper = DosUpper(hostNames[i]);
    // Of names differing only in case the first in byte order wins: "README" keeps its name and
    // "Readme" is left empty for an alias.
    if (aliases.taken.insert(upper).second) dosNames[i] = std::move(upper);
  }
  // A separate pass, so that an alias cannot take a name that a later file really has.
  for (size_t i : order) {
    if (dosNames[i].empty()) dosNames[i] = AliasFor(hostNames[i], aliases);
  }
  return dosNames;
}

std::string DosNameAsUtf8(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const char32_t code = kCp437Glyphs[static_cast<unsigned char>(c)];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes reach up to 0xFFFF: code 0x2592 gives E2 96 92.
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

bool DosPatternMatches(std::string_view pattern, std::string_view name) {
  const std::array<char, 11> p = FcbForm(pattern);
  const std::array<char, 11> n = FcbForm(name);
  for (size_t i = 0; i < p.size(); ++i) {
    // A ? also matches the padding, so "A?.TXT" finds A.TXT.
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace pc
