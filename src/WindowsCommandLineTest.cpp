/*
 * Each case pairs an argument list with the exact line expected for it, so needless quotes fail
 * just as missing ones do, and a failure prints the expected line to tell the cases apart.
 */
#include "WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

TEST(WindowsCommandLine, QuotesWhatTheRunTimeWouldSplitOrChange) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // In the fifth case one backslash before a quote becomes three: 2 * 1 + 1.
  const Case cases[] = {
      {{"C:\\Program Files\\skelvane-window.exe", "B.NET"},
       "\"C:\\Program Files\\skelvane-window.exe\" B.NET"},
      {{"w", "--home", "C:\\My Boards\\"}, "w --home \"C:\\My Boards\\\\\""},  // closing quote
      {{"w", ""}, "w \"\""},
      {{"w", "a\"b"}, "w \"a\\\"b\""},
      {{"w", "a\\\"b c"}, "w \"a\\\\\\\"b c\""},  // a backslash before a quote
      {{"w", "a\\\\b", "\\\\server\\share"}, "w a\\\\b \\\\server\\share"},  // no quote: as is
      {{"w", "tab\there"}, "w \"tab\there\""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.arguments), c.line) << c.line;
}

}  // namespace
}  // namespace skelvane
