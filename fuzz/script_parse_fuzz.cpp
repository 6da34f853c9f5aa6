// vekrun's script parser on any text: it never crashes or hangs, every error points into the
// text (a line that exists, a column on it or just past its end), and every step it reads
// stands on a line of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vekrun/parsing/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  const vekrun::ParseResult parsed = vekrun::ParseScript(text, "f.vr");
  if (parsed.error) {
    const vekrun::ScriptError& error = *parsed.error;
    if (error.line < 1 || static_cast<size_t>(error.line) > lines.size()) std::abort();
    if (error.column < 1 || static_cast<size_t>(error.column) > lines[error.line - 1].size() + 1)
      std::abort();
    return 0;
  }
  int previous = 0;
  for (const vekrun::Step& step : parsed.script.steps) {
    if (step.line <= previous || static_cast<size_t>(step.line) > lines.size()) std::abort();
    previous = step.line;
    (void)vekrun::Substitute(step.file, "class/anna.hex");
  }
  return 0;
}
