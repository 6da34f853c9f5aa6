// printf-style formatting for the programs' texts, with typed arguments. A conversion that
// has no argument prints nothing instead of reading one that is missing: message and help
// texts from the language files are printed as formats and may hold stray conversions.
// Integers are those of a 16-bit DOS program: without "l" a conversion takes 16 bits.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace dosrt {

class Arg {
 public:
  enum class Kind { Integer, Text, Real };

  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  Arg(T value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  Arg(const char* text) : kind_(Kind::Text), text_(text) {}
  Arg(char* text) : kind_(Kind::Text), text_(text) {}
  Arg(const std::string& text) : kind_(Kind::Text), text_(text.c_str()) {}
  Arg(double value) : kind_(Kind::Real), real_(value) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  const char* text() const { return text_; }
  double real() const { return real_; }

 private:
  Kind kind_;
  int64_t integer_ = 0;
  const char* text_ = nullptr;
  double real_ = 0;
};

// %d %i %u %x %X %o %c %s %e %f %g %% with flags (- + space # 0), width and precision (also
// as *; both at most 255), and the h and l size prefixes.
std::string Format(std::string_view format, std::initializer_list<Arg> args);

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  return Format(format, {Arg(args)...});
}

}  // namespace dosrt
