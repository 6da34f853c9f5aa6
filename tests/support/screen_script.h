// A script that plays the user of a program running on a TestMachine: each step waits for
// something (text on the screen, a pause), then acts (types, clicks). The steps are checked
// every 10 ms of virtual time while the program runs; a run that passes its limit fails the
// test naming the step that was still waiting.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "support/test_machine.h"

namespace pc {

class ScreenScript {
 public:
  static constexpr Nanos kPoll = 10 * kMillisecond;

  explicit ScreenScript(TestMachine& tm) : tm_(tm) {}

  ScreenScript& WaitFor(std::string what, std::function<bool()> ready) {
    steps_.push_back({std::move(what), std::move(ready), nullptr});
    return *this;
  }
  ScreenScript& WaitForText(const std::string& text) {
    return WaitFor("screen shows \"" + text + "\"", [this, text] { return ScreenHas(text); });
  }
  ScreenScript& Do(std::string what, std::function<void()> act) {
    steps_.push_back({std::move(what), [] { return true; }, std::move(act)});
    return *this;
  }
  // Keys `gap` apart, then a pause until the last has been taken.
  ScreenScript& Type(const std::string& text, Nanos gap = 80 * kMillisecond) {
    return Do("type \"" + text + "\"", [this, text, gap] { tm_.TypeText(text, 0, gap); })
        .Pause(gap * static_cast<Nanos>(text.size() + 1));
  }
  ScreenScript& Key(uint16_t word, Nanos pause = 80 * kMillisecond) {
    return Do("key", [this, word] { tm_.TypeKeys({word}); }).Pause(pause);
  }
  // Press and release in the same instant, as a terminal's one read delivers them.
  ScreenScript& Click(int col, int row, uint8_t buttons = 1, Nanos pause = 200 * kMillisecond) {
    return Do("click at " + std::to_string(col) + "," + std::to_string(row),
              [this, col, row, buttons] {
                tm_.MousePress(buttons, col, row);
                tm_.MouseRelease(buttons, col, row);
              })
        .Pause(pause);
  }
  ScreenScript& Pause(Nanos duration) {
    auto until = std::make_shared<Nanos>(-1);
    return WaitFor("pause", [this, until, duration] {
      if (*until < 0) *until = tm_.Now() + duration;
      return tm_.Now() >= *until;
    });
  }

  // Runs `program` with the script beside it. False when `limit` passed first (the failure is
  // already reported with the waiting step and the screen).
  bool Run(const std::function<void()>& program, Nanos limit);

  // Every step that acts has acted (waits may remain when the program ended).
  bool done() const {
    for (const Step& step : steps_) {
      if (step.act) return false;
    }
    return true;
  }
  bool ScreenHas(const std::string& text) const;
  std::string Screen() const;

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Tick();

  TestMachine& tm_;
  std::deque<Step> steps_;
  EventId tick_ = kNoEvent;
};

}  // namespace pc
