// Arbitrary bytes as the language's message file: lookups of numbers the input chooses, the
// message printed as a format with no arguments and as a hot-key text. The looked-up text
// must always end inside MessageText, whatever the lines hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "monitor_harness.h"
#include "vekmon/files/message_file.h"

namespace {

constexpr size_t kNumbers = 3;

void CheckMessageText(const vekmon::Monitor& m) {
  fuzzing::Check(fuzzing::Terminated(m.MessageText, vekmon::kMessageTextSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input opens with the numbers to look up, two bytes each; the rest is the file.
  if (size < 2 * kNumbers) return 0;
  int16_t numbers[kNumbers];
  std::memcpy(numbers, data, sizeof numbers);
  const std::string_view file(reinterpret_cast<const char*>(data) + sizeof numbers,
                              size - sizeof numbers);

  fuzzing::MonitorHarness harness;
  vekmon::Monitor& m = harness.monitor();
  harness.WriteFile("MESSAGES.MSG", file);
  std::snprintf(m.start.messagePath, vekmon::kPathSize, "C:\\MESSAGES.MSG");

  fuzzing::Check(harness.Run(
      [&] {
        for (int16_t number : numbers) {
          const int16_t found = vekmon::FindMessage(m, number, m.start.messagePath);
          fuzzing::Check(found == 0 || found == number);
          CheckMessageText(m);
          fuzzing::Check(vekmon::GetMessage(m, number) == m.MessageText);
          CheckMessageText(m);
          vekmon::PrintMessage(m, number);
          CheckMessageText(m);
          vekmon::PrintHotKeyText(m, number, number & 0x0F);
          CheckMessageText(m);
        }
      },
      pc::kSecond));
  return 0;
}
