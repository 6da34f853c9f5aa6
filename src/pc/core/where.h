// The place in the program that called into the machine, for the watchdog's message naming a
// loop that spins. Every call that can deliver an interrupt takes one by default.
#pragma once

#include <cstdint>
#include <source_location>

namespace pc {

#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
// clang 14 (the fuzz build) lacks the builtin that std::source_location needs in this standard
// library; its older builtins give the same three facts.
class Where {
 public:
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 uint_least32_t line = __builtin_LINE(),
                                 const char* function = __builtin_FUNCTION()) noexcept {
    return Where(file, line, function);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  constexpr Where(const char* file, uint_least32_t line, const char* function)
      : file_(file), line_(line), function_(function) {}
  const char* file_;
  uint_least32_t line_;
  const char* function_;
};
#endif

}  // namespace pc
