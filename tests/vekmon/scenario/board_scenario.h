// The whole monitor program against the simulated board on COM1, in-process on the virtual
// clock, with the build's German language files in a temporary start directory. A script of
// steps plays the user: each waits for something on the screen, then types, the way a person
// does (the monitor drops a key that comes within 30 ms of the one before).
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "board/in_process_link.h"
#include "pc/bios/key_words.h"
#include "vekmon/files/message_file.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/terminal/startup.h"

namespace vekmon {

class BoardScenario : public MonitorFixture {
 public:
  static constexpr pc::Nanos kKeyGap = 80 * pc::kMillisecond;
  static constexpr pc::Nanos kPoll = 10 * pc::kMillisecond;

  explicit BoardScenario(const board::BoardOptions& options = {})
      : link(tm.pc().Attach<board::InProcessLink>(1, tm->clock(), tm->scheduler(), options)),
        uart(tm.pc().uart(1)) {
    UseDataOverlay(VEK_DATA_DIR);
  }

  // --- The script -----------------------------------------------------------------------------
  BoardScenario& WaitFor(std::string what, std::function<bool()> ready) {
    steps_.push_back({std::move(what), std::move(ready), nullptr});
    return *this;
  }
  BoardScenario& WaitForText(const std::string& text) {
    return WaitFor("screen shows \"" + text + "\"", [this, text] { return ScreenHas(text); });
  }
  // Waits until the row the cursor stands on holds `text`.
  BoardScenario& WaitForCursorLine(const std::string& text) {
    return WaitFor("cursor line shows \"" + text + "\"", [this, text] {
      return tm.Row(tm->video().CursorRow()).find(text) != std::string::npos;
    });
  }
  BoardScenario& Do(std::string what, std::function<void()> act) {
    steps_.push_back({std::move(what), [] { return true; }, std::move(act)});
    return *this;
  }
  BoardScenario& Type(const std::string& text) {
    return Do("type \"" + text + "\"", [this, text] { tm.TypeText(text, 0, kKeyGap); })
        .Pause(kKeyGap * static_cast<pc::Nanos>(text.size() + 1));
  }
  BoardScenario& Key(uint16_t word) {
    return Do("key", [this, word] { tm.TypeKeys({word}); }).Pause(kKeyGap);
  }
  BoardScenario& Pause(pc::Nanos duration) {
    auto until = std::make_shared<pc::Nanos>(-1);
    return WaitFor("pause", [this, until, duration] {
      if (*until < 0) *until = tm.Now() + duration;
      return tm.Now() >= *until;
    });
  }

  // Runs the program from its start until the script's last step is done and the program has
  // ended (the script should end with F10), or `limit` passes: then the test fails naming the
  // step that was waiting.
  int RunScript(pc::Nanos limit, std::vector<const char*> args = {"vekmon"}) {
    Tick();
    int status = -1;
    try {
      tm.RunProgram(
          [&] { status = RunMonitorProgram(m, static_cast<int>(args.size()), args.data()); },
          limit);
    } catch (const pc::TimeLimitReached&) {
      ADD_FAILURE() << "the script is still waiting for: "
                    << (steps_.empty() ? std::string("the program to end") : steps_.front().what)
                    << "\n"
                    << Screen();
    }
    return status;
  }
  // The usual start: the start screen's key, then the greeting's prompt.
  BoardScenario& StartUp() {
    return WaitForText("F10").Key(pc::keys::kEnter).WaitForCursorLine("KMD >");
  }

  // --- The screen -------------------------------------------------------------------------------
  bool ScreenHas(const std::string& text) const {
    for (const std::string& row : const_cast<pc::TestMachine&>(tm).Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Screen() {
    std::string all;
    for (const std::string& row : tm.Rows())
      all += row + "\n";
    return all;
  }
  // A message of the language, as the program would show it.
  std::string Text(int16_t number) {
    std::snprintf(m.start.messagePath, kPathSize, "C:\\deutsch\\deutsch.msg");
    return GetMessage(m, number);
  }

  board::InProcessLink& link;  // COM1's far end, kept by the PC
  pc::Uart16550& uart;

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Tick() {
    while (!steps_.empty() && steps_.front().ready()) {
      if (steps_.front().act) steps_.front().act();
      steps_.pop_front();
    }
    tm->scheduler().Schedule(tm.Now() + kPoll, [this] { Tick(); });
  }
  std::deque<Step> steps_;
};

}  // namespace vekmon
