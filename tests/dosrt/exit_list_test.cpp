/*
 * Checks the exit list's order, its capacity and its behaviour when changed while running.
 */
#include "dosrt/exit_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace dosrt {
namespace {

TEST(ExitList, RunsLastRegisteredFirstAndOnce) {
  ExitList exits;
  std::vector<int> order;
  for (int i = 0; i < 3; ++i)
    exits.Register([&order, i] { order.push_back(i); });
  exits.Run();
  // The second run must find the list empty.
  exits.Run();
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(exits.size(), 0u);
}

TEST(ExitList, RefusesTheThirtyThirdAndForgetsARemovedOne) {
  ExitList exits;
  int runs = 0;
  std::vector<int> ids;
  for (size_t i = 0; i < ExitList::kCapacity; ++i)
    ids.push_back(exits.Register([&runs] { ++runs; }));
  EXPECT_EQ(exits.Register([] {}), -1);
  exits.Remove(ids[5]);
  // An unknown id is ignored.
  exits.Remove(12345);
  EXPECT_GE(exits.Register([&runs] { ++runs; }), 0) << "a removed entry frees its place";
  exits.Run();
  // One entry was removed and one added, so the count is back at capacity; the refused function
  // never runs.
  EXPECT_EQ(runs, static_cast<int>(ExitList::kCapacity));
}

TEST(ExitList, AFunctionMayRemoveAnotherWhileTheListRuns) {
  ExitList exits;
  bool second = false;
  // Registered first, so it would run last, after the other has removed it.
  const int id = exits.Register([&second] { second = true; });
  exits.Register([&exits, id] { exits.Remove(id); });
  exits.Run();
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace dosrt
