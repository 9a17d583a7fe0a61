#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/StringChain.h"

namespace skelvane {
namespace {

using Records = std::vector<std::string>;

void Fill(StringChain& chain, const Records& records) {
  for (const std::string& record : records) chain.Add(record);
}

Records Contents(const StringChain& chain) {
  Records records;
  for (std::int32_t i = 0; i < chain.Count(); ++i) records.push_back(chain.Get(i).str());
  return records;
}

std::string RawAt(const StringChain& chain, std::int32_t i) {
  StringChain::Node node{};
  if (!chain.NodeAt(i, &node)) return "<none>";
  return std::string(node.data, node.size);
}

std::string Describe(const Records& records) {
  std::string text = "{";
  for (const std::string& record : records) text += " \"" + record + "\"";
  return text + " }";
}

TEST(StringChain, AddAndGetKeepOrder) {
  StringChain chain;
  EXPECT_EQ(chain.Count(), 0);
  EXPECT_EQ(chain.Get(0).str(), "");
  Fill(chain, {"one", "", "three", std::string(255, 'x')});
  EXPECT_EQ(chain.Count(), 4);
  EXPECT_EQ(Contents(chain), (Records{"one", "", "three", std::string(255, 'x')}));
  EXPECT_EQ(chain.Get(-1).str(), "");
  EXPECT_EQ(chain.Get(4).str(), "");
}

TEST(StringChain, TextRecordsCarryTheirLengthByte) {
  StringChain chain;
  chain.Add("AB");
  chain.Add("");
  chain.Add(std::string(255, 'z'));
  EXPECT_EQ(RawAt(chain, 0), std::string("\x02") + "AB");
  EXPECT_EQ(RawAt(chain, 1), std::string(1, '\0'));
  EXPECT_EQ(RawAt(chain, 2), std::string(1, '\xFF') + std::string(255, 'z'));
  EXPECT_EQ(RawAt(chain, 3), "<none>");
  EXPECT_EQ(RawAt(chain, -1), "<none>");
}

TEST(StringChain, RawRecordsAreCopiedAndCapped) {
  StringChain chain;
  const std::string binary("a\0b\xFF", 4);
  chain.AddRaw(binary.data(), binary.size());
  const std::string huge(70000, 'h');
  chain.AddRaw(huge.data(), huge.size());
  chain.InsertRaw(0, huge.data(), huge.size());
  EXPECT_EQ(chain.Count(), 3);
  EXPECT_EQ(RawAt(chain, 1), binary);
  EXPECT_EQ(RawAt(chain, 0), std::string(StringChain::kMaxRecordSize, 'h'));
  EXPECT_EQ(RawAt(chain, 2), std::string(StringChain::kMaxRecordSize, 'h'));

  // GetRaw copies no more than the smaller of the buffer and the record.
  std::string buffer(8, '.');
  chain.GetRaw(1, buffer.data(), buffer.size());
  EXPECT_EQ(buffer, binary + "....");
  buffer.assign(8, '.');
  chain.GetRaw(1, buffer.data(), 2);
  EXPECT_EQ(buffer, std::string("a\0......", 8));
  buffer.assign(8, '.');
  chain.GetRaw(3, buffer.data(), buffer.size());
  EXPECT_EQ(buffer, "........");

  chain.PutRaw(1, "xyz", 3);
  EXPECT_EQ(RawAt(chain, 1), "xyz");
  EXPECT_EQ(chain.Count(), 3);
}

TEST(StringChain, IndexOfFindsFirstExactRecord) {
  StringChain empty;
  EXPECT_EQ(empty.IndexOf("A"), -1);
  EXPECT_EQ(empty.IndexOf(""), -1);

  StringChain chain;
  Fill(chain, {"AB", "A", "", "A", "ab"});
  struct Row {
    std::string s;
    std::int32_t expected;
  };
  const Row rows[] = {
      {"A", 1}, {"AB", 0}, {"ab", 4}, {"", 2}, {"ABC", -1}, {"B", -1}, {"a", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(chain.IndexOf(row.s), row.expected) << row.s;
}

TEST(StringChain, InsertPlacesBeforePositionOrAppends) {
  struct Row {
    std::int32_t at;
    Records expected;
  };
  const Row rows[] = {
      {0, {"new", "a", "b", "c"}}, {1, {"a", "new", "b", "c"}}, {2, {"a", "b", "new", "c"}},
      {3, {"a", "b", "c", "new"}}, {7, {"a", "b", "c", "new"}},
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, {"a", "b", "c"});
    chain.Insert(row.at, "new");
    EXPECT_EQ(Contents(chain), row.expected) << "insert at " << row.at;
  }
  StringChain empty;
  empty.Insert(0, "only");
  empty.Insert(5, "last");
  EXPECT_EQ(Contents(empty), (Records{"only", "last"}));
}

TEST(StringChain, DeleteRemovesOneRecordOrNothing) {
  struct Row {
    std::int32_t at;
    Records expected;
  };
  const Row rows[] = {
      {0, {"b", "c"}},      {1, {"a", "c"}},       {2, {"a", "b"}},
      {3, {"a", "b", "c"}}, {-1, {"a", "b", "c"}},
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, {"a", "b", "c"});
    chain.Delete(row.at);
    EXPECT_EQ(Contents(chain), row.expected) << "delete at " << row.at;
  }
}

TEST(StringChain, PutReplacesInPlace) {
  struct Row {
    std::int32_t at;
    Records expected;
  };
  const Row rows[] = {
      {0, {"new", "b", "c"}},
      {1, {"a", "new", "c"}},
      {2, {"a", "b", "new"}},  // the last record stays last
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, {"a", "b", "c"});
    chain.Put(row.at, "new");
    EXPECT_EQ(Contents(chain), row.expected) << "put at " << row.at;
  }
  StringChain one;
  one.Add("old");
  one.Put(0, "new");
  EXPECT_EQ(Contents(one), (Records{"new"}));
}

TEST(StringChain, ExchangeSwapsTwoRecords) {
  struct Row {
    std::int32_t i;
    std::int32_t j;
    Records expected;
  };
  const Records start = {"r0", "", "record two", "r3"};
  const Row rows[] = {
      {0, 3, {"r3", "", "record two", "r0"}},
      {3, 0, {"r3", "", "record two", "r0"}},
      {1, 2, {"r0", "record two", "", "r3"}},
      {0, 1, {"", "r0", "record two", "r3"}},
      {2, 2, start},
      {-1, 0, start},
      {0, -1, start},
      {0, 4, start},
      {4, 0, start},
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, start);
    chain.Exchange(row.i, row.j);
    EXPECT_EQ(Contents(chain), row.expected) << "exchange " << row.i << " with " << row.j;
  }
}

TEST(StringChain, ClearEmptiesAndChainStaysUsable) {
  StringChain chain;
  chain.Clear();
  EXPECT_EQ(chain.Count(), 0);
  Fill(chain, {"a", "b"});
  chain.Clear();
  EXPECT_EQ(chain.Count(), 0);
  EXPECT_EQ(chain.IndexOf("a"), -1);
  chain.Add("c");
  EXPECT_EQ(Contents(chain), (Records{"c"}));
  chain.Done();
  EXPECT_EQ(chain.Count(), 0);
}

TEST(Sort, OrdersByByteValue) {
  struct Row {
    Records input;
    Records expected;
  };
  const Row rows[] = {
      {{"U2", "U10", "C1"}, {"C1", "U10", "U2"}},
      {{}, {}},
      {{"only"}, {"only"}},
      {{"b", "a"}, {"a", "b"}},
      {{"AB", "A", ""}, {"", "A", "AB"}},                        // a prefix comes first
      {{"\xE9", "z", "\x80", "Z"}, {"Z", "z", "\x80", "\xE9"}},  // bytes compare unsigned
      {{"e", "d", "c", "b", "a", "f"}, {"a", "b", "c", "d", "e", "f"}},
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, row.input);
    Sort(chain, false, false, false);
    EXPECT_EQ(Contents(chain), row.expected) << Describe(row.input);
  }
}

TEST(Sort, KeySwitchesShapeTheKey) {
  struct Row {
    Records input;
    bool trim_right;
    bool trim_left;
    bool upper_case;
    Records expected;
  };
  const Row rows[] = {
      // A tab (0x09) sorts below a blank (0x20), but not below nothing at all.
      {{"A ", "A\t"}, false, false, false, {"A\t", "A "}},
      {{"A ", "A\t"}, true, false, false, {"A ", "A\t"}},
      {{"A ", "A\t"}, false, true, false, {"A\t", "A "}},
      // Leading blanks sort first unless trimmed.
      {{"  Z", "A", " M"}, false, false, false, {"  Z", " M", "A"}},
      {{"  Z", "A", " M"}, false, true, false, {"A", " M", "  Z"}},
      {{"  Z", "A", " M"}, true, false, false, {"  Z", " M", "A"}},
      // Upper case by the code page table: y with diaeresis becomes 0x9F, below 0xA0.
      {{"b", "C", "a"}, false, false, false, {"C", "a", "b"}},
      {{"b", "C", "a"}, false, false, true, {"a", "b", "C"}},
      {{"\xFF", "\xA0"}, false, false, false, {"\xA0", "\xFF"}},
      {{"\xFF", "\xA0"}, false, false, true, {"\xFF", "\xA0"}},
      // All three together.
      {{" b ", "C", "  a"}, true, true, true, {"  a", " b ", "C"}},
  };
  for (const Row& row : rows) {
    StringChain chain;
    Fill(chain, row.input);
    Sort(chain, row.trim_right, row.trim_left, row.upper_case);
    EXPECT_EQ(Contents(chain), row.expected)
        << Describe(row.input) << " trim_right=" << row.trim_right << " trim_left=" << row.trim_left
        << " upper_case=" << row.upper_case;
  }
}

// The quicksort as the chain is meant to do it, on a plain vector: middle pivot, the pivot
// followed when exchanged, the exchange made of two inserts and two deletes, the left part
// sorted before the right one.
struct Switches {
  bool trim_right;
  bool trim_left;
  bool upper_case;
};

std::string ReferenceKey(std::string text, Switches switches) {
  if (switches.trim_right) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (switches.trim_left) {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  }
  if (switches.upper_case) {
    for (char& c : text) c = UpCaseChar(c);
  }
  return text;
}

void ReferenceExchange(Records& v, int i, int j) {
  int count = static_cast<int>(v.size());
  if (i == j || i < 0 || j < 0 || i >= count || j >= count) return;
  int lo = std::min(i, j);
  int hi = std::max(i, j);
  std::string lo_data = v[lo];
  std::string hi_data = v[hi];
  v.insert(v.begin() + hi, lo_data);
  v.insert(v.begin() + lo, hi_data);
  v.erase(v.begin() + lo + 1);
  v.erase(v.begin() + hi + 1);
}

void ReferenceSort(Records& v, int lo, int hi, Switches switches, bool* out_of_range) {
  // key(a) < key(b), read afresh; a position outside the vector would be a fault of the method.
  auto less = [&](int a, int b) {
    int count = static_cast<int>(v.size());
    if (a < 0 || b < 0 || a >= count || b >= count) {
      *out_of_range = true;
      return false;
    }
    return ReferenceKey(v[a], switches) < ReferenceKey(v[b], switches);
  };
  int i = lo;
  int j = hi;
  int m = (lo + hi) / 2;
  while (i < j) {
    while (less(i, m)) ++i;
    while (less(m, j)) --j;
    if (i <= j) {
      ReferenceExchange(v, i, j);
      if (m == i) {
        m = j;
      } else if (m == j) {
        m = i;
      }
      ++i;
      --j;
    }
  }
  if (lo < j) ReferenceSort(v, lo, j, switches, out_of_range);
  if (i < hi) ReferenceSort(v, i, hi, switches, out_of_range);
}

TEST(Sort, MatchesDescribedQuicksortExactly) {
  // Few distinct keys and many records that differ only in blanks or case, so that the
  // placement of equal keys shows any step taken differently.
  const Records pool = {"a", "A", " a", "a ", " A ", "b", "B", "b ", "  b", "c", "\tc", "", " "};
  const Switches all_switches[] = {
      {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
      {true, true, false},   {true, false, true},  {false, true, true},  {true, true, true},
  };
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::uniform_int_distribution<int> size_of(0, 16);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    Records input(static_cast<std::size_t>(size_of(random)));
    for (std::string& record : input) record = pool[pick(random)];
    for (const Switches& switches : all_switches) {
      Records expected = input;
      bool out_of_range = false;
      if (!expected.empty()) {
        ReferenceSort(expected, 0, static_cast<int>(expected.size()) - 1, switches, &out_of_range);
      }
      ASSERT_FALSE(out_of_range) << "the reference left its range on " << Describe(input);

      StringChain chain;
      Fill(chain, input);
      Sort(chain, switches.trim_right, switches.trim_left, switches.upper_case);
      ASSERT_EQ(Contents(chain), expected)
          << Describe(input) << " trim_right=" << switches.trim_right
          << " trim_left=" << switches.trim_left << " upper_case=" << switches.upper_case;
    }
  }
}

TEST(Sort, SortsLargeChainsOfAnyShape) {
  constexpr int kCount = 20000;
  Records ascending;
  for (int i = 0; i < kCount; ++i) ascending.push_back(std::to_string(100000 + i));
  Records descending(ascending.rbegin(), ascending.rend());
  Records equal(kCount, "same");
  Records shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  Records organ_pipe;
  for (int i = 0; i < kCount / 2; ++i) organ_pipe.push_back(ascending[i]);
  for (int i = kCount / 2 - 1; i >= 0; --i) organ_pipe.push_back(ascending[i]);

  for (const Records* input : {&ascending, &descending, &equal, &shuffled, &organ_pipe}) {
    StringChain chain;
    Fill(chain, *input);
    Sort(chain, false, false, false);
    Records expected = *input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Contents(chain), expected) << "input starting " << input->front();
  }
}

}  // namespace
}  // namespace skelvane
