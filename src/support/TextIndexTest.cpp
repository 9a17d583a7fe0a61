// The text index: the first value of each text, through the table's growth, for texts that differ
// only in their ends, their length or bytes a C string could not hold.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/TextIndex.h"

namespace skelvane::testing {
namespace {

TEST(TextIndex, KeepsTheFirstValueOfEveryTextThroughGrowth) {
  TextIndex index;
  std::map<std::string, std::int32_t> model;
  const std::string shapes[] = {
      "",         "a",         "ab",       std::string("a\0", 2), std::string("\0", 1),
      "abcdefgh", "abcdefghi", "\xFF\xFE", "ABCDEFGH~DIP14",
      // Six bytes and a number: keys of seven bytes, kept in the slot, and of eight and nine.
      "abcdef",   "\x80\xFF\x80\xFF\x80\xFF"};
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
  for (const auto& [text, first] : model) {
    // A look-up prepared ahead finds what a plain one does.
    TextIndex::Hashed hashed = TextIndex::HashOf(text);
    index.Prefetch(hashed);
    EXPECT_EQ(index.Find(text), first) << text;
    EXPECT_EQ(index.Find(hashed), first) << text;
  }
  for (const char* missing : {"b", "abcdefg", "abcdefghij", "1000", "\xFF", "abcdef1000"}) {
    EXPECT_EQ(index.Find(missing), -1) << missing;
  }

  index.Clear();
  EXPECT_EQ(index.Count(), 0u);
  index.Prefetch(TextIndex::HashOf("a1"));  // an empty table has no slot to fetch
  EXPECT_EQ(index.Find("a1"), -1);
  EXPECT_TRUE(index.Add("a1", 5));
  EXPECT_EQ(index.Find("a1"), 5);
}

// Keys that share a long prefix, as the references of a big board do, still spread over the table:
// the hash covers every byte, so no key degrades a look-up to a search.
TEST(HashBytes, KeysSharingTheirFirstBytesSpreadOverTheSlots) {
  for (const std::string prefix : {"REFABC", "R", "74HC595~TSSOP16~PIN"}) {
    SCOPED_TRACE(prefix);
    std::set<std::uint32_t> slots;  // of a table of 2^17 slots
    constexpr int kKeys = 40000;
    for (int n = 0; n < kKeys; ++n) {
      std::string key = prefix + std::to_string(n);
      slots.insert(static_cast<std::uint32_t>(HashBytes(key.data(), key.size()) >> 32) & 0x1FFFF);
    }
    // Slots drawn at random would give about 131072 * (1 - e^(-40000/131072)), some 34,500.
    EXPECT_GT(slots.size(), 33500u);
  }
}

}  // namespace
}  // namespace skelvane::testing
