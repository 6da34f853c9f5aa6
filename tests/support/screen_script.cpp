/*
 * Plays the steps from a scheduler event that re-arms itself, so they advance as the running
 * program lets virtual time pass.
 */
#include "support/screen_script.h"

#include <gtest/gtest.h>

namespace pc {

bool ScreenScript::ScreenHas(const std::string& text) const {
  for (const std::string& row : tm_.Rows()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string ScreenScript::Screen() const {
  std::string all;
  for (const std::string& row : tm_.Rows())
    all += row + "\n";
  return all;
}

void ScreenScript::Tick() {
  // Ready steps run back to back in one tick: a Do acts in the same instant as the wait before it
  // ends.
  while (!steps_.empty() && steps_.front().ready()) {
    if (steps_.front().act) steps_.front().act();
    steps_.pop_front();
  }
  tick_ = tm_->scheduler().Schedule(tm_.Now() + kPoll, [this] { Tick(); });
}

bool ScreenScript::Run(const std::function<void()>& program, Nanos limit) {
  Tick();
  bool finished = true;
  try {
    tm_.RunProgram(program, limit);
  } catch (const TimeLimitReached&) {
    ADD_FAILURE() << "the script is still waiting for: "
                  << (steps_.empty() ? std::string("the program to end") : steps_.front().what)
                  << "\n"
                  << Screen();
    finished = false;
  }
  // Left pending, this tick would go on re-arming itself, and the next Run would start a second
  // chain beside it.
  tm_->scheduler().Cancel(tick_);
  tick_ = kNoEvent;
  return finished;
}

}  // namespace pc
