// The text index: the first value of each text, through the table's growth, for texts that differ
// only in their ends, their length or bytes a C string could not hold.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TextIndex.h"

namespace skelvane::testing {
namespace {

TEST(TextIndex, KeepsTheFirstValueOfEveryTextThroughGrowth) {
  TextIndex index;
  std::map<std::string, std::int32_t> model;
  const std::string shapes[] = {
      "",         "a",         "ab",       std::string("a\0", 2), std::string("\0", 1),
      "abcdefgh", "abcdefghi", "\xFF\xFE", "ABCDEFGH~DIP14"};
  std::int32_t value = 0;
  for (int round = 0; round < 3; ++round) {  // the second and third rounds add every text again
    for (int n = 0; n < 3000; ++n) {
      for (const std::string& shape : shapes) {
        std::string text = shape + std::to_string(n % 1000);
        if (n % 7 == 0) text = shape;
        bool is_new = model.emplace(text, value).second;
        EXPECT_EQ(index.Add(text, value), is_new) << text;
        ++value;
      }
    }
  }
  EXPECT_EQ(index.Count(), model.size());
  for (const auto& [text, first] : model) EXPECT_EQ(index.Find(text), first) << text;
  for (const char* missing : {"b", "abcdefg", "abcdefghij", "1000", "\xFF"}) {
    EXPECT_EQ(index.Find(missing), -1) << missing;
  }

  index.Clear();
  EXPECT_EQ(index.Count(), 0u);
  EXPECT_EQ(index.Find("a1"), -1);
  EXPECT_TRUE(index.Add("a1", 5));
  EXPECT_EQ(index.Find("a1"), 5);
}

}  // namespace
}  // namespace skelvane::testing
