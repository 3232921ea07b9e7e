/*
 * Tests isDebugArgument. It is true only when the first argument after the program name is exactly
 * "debug": case, extra characters and later positions do not count.
 */
#include "platform/debug_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DebugArgument, OnlyTheFirstArgumentSpelledExactly) {
  struct Case {
    std::vector<const char*> args;
    bool debug;
  } cases[] = {
      {{"morlaTessix"}, false},
      {{"morlaTessix", "debug"}, true},
      {{"morlaTessix", "debug", "more"}, true},
      {{"morlaTessix", "other", "debug"}, false},
      {{"morlaTessix", "Debug"}, false},
      {{"morlaTessix", "debugx"}, false},
      {{"morlaTessix", ""}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // argv ends with a null entry, as main receives it.
    argv.push_back(nullptr);
    EXPECT_EQ(isDebugArgument(static_cast<int>(c.args.size()), argv.data()), c.debug)
        << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
  // argc 0 with a null argv gives false.
  EXPECT_FALSE(isDebugArgument(0, nullptr));
}

}  // namespace
