#include "host/terminal_info.h"

// term.h defines a macro for every capability name (lines, columns, bell …): it comes last and
// stays in this file.
#include <term.h>

namespace host::terminfo {

bool Load(const char* type, int fd) {
  int status = 0;
  // With a status to fill, a failure is reported here instead of printed and exiting.
  return setupterm(type, fd, &status) == 0 && status == 1;
}

void Unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

std::string String(const char* name) {
  if (cur_term == nullptr) return {};
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool Flag(const char* name) {
  return cur_term != nullptr && tigetflag(name) > 0;
}

int Number(const char* name) {
  if (cur_term == nullptr) return -1;
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool HasColors() {
  const bool directly = !String("setaf").empty() && !String("setab").empty();
  const bool oldStyle = !String("setf").empty() && !String("setb").empty();
  return Number("colors") >= 0 && Number("pairs") >= 0 &&
         (directly || oldStyle || !String("scp").empty());
}

std::string Format(const std::string& format, int a) {
  const char* text = tiparm(format.c_str(), a);
  return text ? std::string(text) : std::string();
}

std::string Format(const std::string& format, int a, int b) {
  const char* text = tiparm(format.c_str(), a, b);
  return text ? std::string(text) : std::string();
}

}  // namespace host::terminfo
