// The terminal type's terminfo entry, read with libtinfo alone: its capabilities by name, for
// the terminal screen, which writes every byte itself (no curses screen layer). One entry is
// loaded at a time, process-wide, as libtinfo keeps it.
#pragma once

#include <functional>
#include <string>

namespace host::terminfo {

// Loads the entry of `type` (the size checks go to `fd`); false for a type the database does
// not know or one too generic to drive a screen.
bool Load(const char* type, int fd);
// Frees the loaded entry.
void Unload();

// A string capability, or "" where the terminal lacks it.
std::string String(const char* name);
bool Flag(const char* name);
// A numeric capability, or -1 where the terminal lacks it.
int Number(const char* name);
// Whether the terminal sets colours (as curses' has_colors: colours, pairs and a way to set
// them).
bool HasColors();

// `format` (a parameterised capability) with its parameters filled in.
std::string Format(const std::string& format, int a);
std::string Format(const std::string& format, int a, int b);

// A parameterised capability as a function of its parameters, or an empty function.
template <typename... Args>
std::function<std::string(Args...)> Parameterised(const char* name) {
  std::string format = String(name);
  if (format.empty()) return {};
  return [format = std::move(format)](Args... args) { return Format(format, args...); };
}

}  // namespace host::terminfo
