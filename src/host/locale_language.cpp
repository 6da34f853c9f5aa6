/*
 * Reduces the locale variables to one language code.
 */
#include "host/locale_language.h"

namespace host {

std::string LocaleLanguage(const std::function<const char*(const char*)>& lookup) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') continue;
    // The first non-empty value decides alone: LC_ALL=C gives "en" even with LANG=de_DE.
    return std::string(value).starts_with("de") ? "de" : "en";
  }
  return "en";
}

}  // namespace host
