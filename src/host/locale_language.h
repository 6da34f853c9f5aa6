// The user's language as the locale names it, for what the programs choose before a language
// is set: the shipped default setup file and the terminal's own requests. LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set: starting with "de" it is German, else English.
#pragma once

#include <functional>
#include <string>

namespace host {

// "de" or "en"; `lookup` is a getenv.
std::string LocaleLanguage(const std::function<const char*(const char*)>& lookup);

}  // namespace host
