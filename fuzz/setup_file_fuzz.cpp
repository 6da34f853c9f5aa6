// Arbitrary bytes as the monitor's setup file, read over the defaults as the start-up does;
// whatever the lines hold, every language name must stay a terminated string in its field
// and the number of languages must stay within the list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "monitor_harness.h"
#include "vekmon/files/setup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::MonitorHarness harness;
  vekmon::Monitor& m = harness.monitor();
  harness.WriteFile("VEK.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  vekmon::SetDefaultSetup(m.setup);
  fuzzing::Check(harness.Run([&] { vekmon::ReadSetupFile(m, "VEK.CFG"); }, pc::kSecond));

  const vekmon::MonitorSetup& s = m.setup;
  fuzzing::Check(fuzzing::Terminated(s.Language, vekmon::kLanguageNameSize));
  for (const char* name : s.LanguageList)
    fuzzing::Check(fuzzing::Terminated(name, vekmon::kLanguageNameSize));
  fuzzing::Check(s.LanguageCount >= 0 && s.LanguageCount <= vekmon::kMaxLanguages);
  return 0;
}
