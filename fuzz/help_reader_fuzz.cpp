// Arbitrary bytes as the help file and as the keyword file, read by the three help displays
// (the pages by letter, the keyword list, the keyword search), each driven by keys the input
// picks from the ones those displays answer, then ESC; a display still waiting when its
// virtual time is up is simply left.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "monitor_harness.h"
#include "pc/bios/key_words.h"
#include "vekmon/screens/help_display.h"
#include "vekmon/screens/monitor_screen.h"

namespace {

constexpr size_t kMaxKeys = 12;
constexpr pc::Nanos kKeyGap = 50 * pc::kMillisecond;
constexpr pc::Nanos kDisplayTime = 2 * pc::kSecond;

// Letters that choose topics or spell keywords, and the keys the displays and the keyword
// prompt answer.
const uint16_t kKeyChoices[] = {
    pc::keys::ForChar('a'), pc::keys::ForChar('B'), pc::keys::ForChar('k'), pc::keys::ForChar('z'),
    pc::keys::ForChar('$'), pc::keys::kEnter,       pc::keys::kEsc,         pc::keys::kSpace,
    pc::keys::kBackspace,   pc::keys::kLeft,        pc::keys::kPageDown,    pc::keys::F(1),
};

std::vector<uint16_t> KeyScript(FuzzedDataProvider& input) {
  std::vector<uint16_t> keys;
  const size_t count = input.ConsumeIntegralInRange<size_t>(0, kMaxKeys);
  for (size_t i = 0; i < count; ++i)
    keys.push_back(input.PickValueInArray(kKeyChoices));
  // Enough ESC to leave a topic, its index and the display.
  keys.insert(keys.end(), 3, pc::keys::kEsc);
  return keys;
}

using Display = void (*)(vekmon::Monitor&);

// One display on a machine of its own, so nothing one leaves behind reaches the next.
void RunDisplay(Display display, const std::vector<uint16_t>& keys, const std::string& help,
                const std::string& keywords) {
  fuzzing::MonitorHarness harness;
  vekmon::Monitor& m = harness.monitor();
  harness.WriteFile("HELP.HLP", help);
  harness.WriteFile("HELP.KHL", keywords);
  harness.WriteFile("MESSAGES.MSG",
                    "10101 weiter mit Taste\r\n10104 Stichwort\r\n10105 nicht gefunden\r\n"
                    "10106 Hilfe zu:\r\n10107 ESC Ende\r\n10400 Stichworte\r\n10401 %s\r\n");
  std::snprintf(m.start.messagePath, vekmon::kPathSize, "C:\\MESSAGES.MSG");
  std::snprintf(m.start.helpPath, vekmon::kPathSize, "C:\\HELP.HLP");
  std::snprintf(m.start.keywordPath, vekmon::kPathSize, "C:\\HELP.KHL");
  vekmon::SetMonitorWindow(m);
  harness.TypeKeys(keys, kKeyGap, kKeyGap);
  harness.Run([&] { display(m); }, kDisplayTime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<uint16_t> keys = KeyScript(input);
  const std::string help = input.ConsumeRandomLengthString(size);
  const std::string keywords = input.ConsumeRemainingBytesAsString();
  for (Display display :
       {&vekmon::ShowHelpPages, &vekmon::ShowKeywordList, &vekmon::SearchKeywordHelp}) {
    RunDisplay(display, keys, help, keywords);
  }
  return 0;
}
