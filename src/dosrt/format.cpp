/*
 * Builds printf-style output from a format text and typed arguments. Format copies plain
 * characters and, at a '%', has ParseConversion fill a Conversion; Convert then checks the
 * argument's kind, narrows integers to their DOS width and calls the host's snprintf with a
 * directive rebuilt from the parsed fields. One ArgReader serves the whole call, so * counts and
 * values are taken strictly in order. The text itself never reaches snprintf as a format.
 */
#include "dosrt/format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dosrt {

namespace {

// A field is never wider than the longest line a program prints it on: a width or precision
// from a language file ("%999999999d") would otherwise cost gigabytes and minutes.
constexpr int kMaxFieldWidth = 255;

struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  char size = 0;  // 'h', 'l' or 0
  char conversion = 0;
};

class ArgReader {
 public:
  // The list's array is not copied, so the reader must not outlive the call that passed it.
  explicit ArgReader(std::initializer_list<Arg> args) : args_(args) {}
  const Arg* Next() { return next_ < args_.size() ? &args_.begin()[next_++] : nullptr; }

 private:
  std::initializer_list<Arg> args_;
  size_t next_ = 0;
};

// Width or precision: digits, or * taken from the arguments (none there: not given).
int ReadCount(std::string_view f, size_t& at, ArgReader& args, bool& negative) {
  negative = false;
  if (at < f.size() && f[at] == '*') {
    ++at;
    const Arg* arg = args.Next();
    if (!arg || arg->kind() != Arg::Kind::Integer) return -1;
    // The count is a 16-bit int here too: 65535 becomes -1, which returns 1 with `negative` set.
    const int value = static_cast<int16_t>(arg->integer());
    negative = value < 0;
    return std::min(negative ? -value : value, kMaxFieldWidth);
  }
  if (at >= f.size() || f[at] < '0' || f[at] > '9') return -1;
  // Every digit is read, but the value stops growing at the bound, so it cannot overflow.
  int value = 0;
  while (at < f.size() && f[at] >= '0' && f[at] <= '9')
    value = std::min(value * 10 + (f[at++] - '0'), kMaxFieldWidth);
  return value;
}

// Width 8, precision 3, flag '-', length "ll" and conversion 'd' give "%-8.3lld"; a count of -1 is
// left out.
std::string HostDirective(const Conversion& field, const char* length, char conversion) {
  std::string out = "%" + field.flags;
  if (field.width >= 0) out += std::to_string(field.width);
  if (field.precision >= 0) out += "." + std::to_string(field.precision);
  return out + length + conversion;
}

template <class T>
void Append(std::string& out, const std::string& directive, T value) {
  std::vector<char> buffer(64 + directive.size());
  int n = std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
  if (n < 0) return;
  // snprintf returns the length without the terminating null, so n equal to the buffer size
  // already means a cut result; the second pass gets n + 1 bytes.
  if (static_cast<size_t>(n) >= buffer.size()) {
    buffer.resize(static_cast<size_t>(n) + 1);
    n = std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
  }
  out.append(buffer.data(), static_cast<size_t>(n));
}

void Convert(std::string& out, const Conversion& field, const Arg& arg) {
  const bool isLong = field.size == 'l';
  switch (field.conversion) {
    case 'd':
    case 'i': {
      if (arg.kind() != Arg::Kind::Integer) return;
      // 70000 prints as 4464 with %d and in full with %ld; h acts like no prefix.
      const long long v =
          isLong ? static_cast<int32_t>(arg.integer()) : static_cast<int16_t>(arg.integer());
      return Append(out, HostDirective(field, "ll", 'd'), v);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      if (arg.kind() != Arg::Kind::Integer) return;
      // -1 prints as 65535 with %u and as 4294967295 with %lu.
      const unsigned long long v =
          isLong ? static_cast<uint32_t>(arg.integer()) : static_cast<uint16_t>(arg.integer());
      return Append(out, HostDirective(field, "ll", field.conversion), v);
    }
    case 'c':
      if (arg.kind() != Arg::Kind::Integer) return;
      return Append(out, HostDirective(field, "", 'c'), static_cast<int>(arg.integer() & 0xFF));
    case 's':
      if (arg.kind() != Arg::Kind::Text) return;
      return Append(out, HostDirective(field, "", 's'), arg.text() ? arg.text() : "(null)");
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      const double v = arg.kind() == Arg::Kind::Real      ? arg.real()
                       : arg.kind() == Arg::Kind::Integer ? static_cast<double>(arg.integer())
                                                          : 0.0;
      return Append(out, HostDirective(field, "", field.conversion), v);
    }
    // An unsupported letter such as n or p ends here, with its argument used up and snprintf not
    // called.
    default:
      return;
  }
}

// Parses one conversion after its '%'; false when the text ends inside it.
bool ParseConversion(std::string_view f, size_t& at, ArgReader& args, Conversion& field) {
  while (at < f.size() && std::string_view("-+ #0").find(f[at]) != std::string_view::npos)
    field.flags += f[at++];
  bool negative = false;
  field.width = ReadCount(f, at, args, negative);
  // A * width of -8 means left-justified in 8 columns.
  if (negative) field.flags += '-';
  if (at < f.size() && f[at] == '.') {
    ++at;
    field.precision = ReadCount(f, at, args, negative);
    // A bare "." means precision 0, while a negative * counts as no precision at all.
    if (field.precision < 0 && !negative) field.precision = 0;
    if (negative) field.precision = -1;
  }
  while (at < f.size() &&
         (f[at] == 'h' || f[at] == 'l' || f[at] == 'L' || f[at] == 'N' || f[at] == 'F')) {
    if (f[at] == 'h' || f[at] == 'l') field.size = f[at];
    ++at;
  }
  if (at >= f.size()) return false;
  field.conversion = f[at++];
  return true;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<Arg> args) {
  std::string out;
  ArgReader reader(args);
  size_t at = 0;
  while (at < format.size()) {
    const char c = format[at++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (at < format.size() && format[at] == '%') {
      out += '%';
      ++at;
      continue;
    }
    Conversion field;
    // A conversion cut off by the end of the text is dropped; what was built before it is still
    // returned.
    if (!ParseConversion(format, at, reader, field)) break;
    if (const Arg* arg = reader.Next()) Convert(out, field, *arg);
  }
  return out;
}

}  // namespace dosrt
