/*
 * Runs StringChain through its public calls and compares the result with plain vectors of strings.
 * Small fixed cases pin down the edges: positions out of range, the size cap, length bytes, and
 * texts whose leading bytes tie in a sort. Longer runs apply the same pseudo-random changes to a
 * chain and to a model vector, then compare the two record by record. Text checks read back
 * through Get, while raw checks read through NodeAt and so see the length byte too. Each test
 * builds its own chains, so no state passes between tests.
 */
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

// Records go in through Add, so each gains a length byte, and they follow whatever the chain
// already holds. Texts must stay within 255 characters to fit that byte.
void Fill(StringChain& chain, const Records& records) {
  for (const std::string& record : records) chain.Add(record);
}

Records Contents(const StringChain& chain) {
  Records records;
  for (std::int32_t i = 0; i < chain.Count(); ++i) records.push_back(chain.Get(i).str());
  return records;
}

// Copies the bytes out, so the result outlives later changes to the chain. The marker keeps a
// missing record apart from one of zero bytes.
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
  // 255 characters is the longest text a single length byte can describe, and the empty text still
  // takes up a position.
  Fill(chain, {"one", "", "three", std::string(255, 'x')});
  EXPECT_EQ(chain.Count(), 4);
  EXPECT_EQ(Contents(chain), (Records{"one", "", "three", std::string(255, 'x')}));
  // For a position out of range GetRaw leaves Get's zeroed buffer alone, so the length byte reads
  // 0 and the text comes out empty.
  EXPECT_EQ(chain.Get(-1).str(), "");
  EXPECT_EQ(chain.Get(4).str(), "");
}

TEST(StringChain, TextRecordsCarryTheirLengthByte) {
  StringChain chain;
  chain.Add("AB");
  chain.Add("");
  chain.Add(std::string(255, 'z'));
  // The literal is split because a hex escape takes in every hex digit that follows: written as
  // one, A and B would become part of the escape.
  EXPECT_EQ(RawAt(chain, 0), std::string("\x02") + "AB");
  // Built by count, since a literal holding just a zero byte would convert to an empty string.
  EXPECT_EQ(RawAt(chain, 1), std::string(1, '\0'));
  EXPECT_EQ(RawAt(chain, 2), std::string(1, '\xFF').append(255, 'z'));
  EXPECT_EQ(RawAt(chain, 3), "<none>");
  EXPECT_EQ(RawAt(chain, -1), "<none>");
}

TEST(StringChain, RawRecordsAreCopiedAndCapped) {
  StringChain chain;
  // The explicit length of 4 carries the bytes past the embedded zero, where construction from a
  // plain literal would stop.
  const std::string binary("a\0b\xFF", 4);
  chain.AddRaw(binary.data(), binary.size());
  // 70000 is above both the cap of 65525 and what the entry's 16-bit size can hold; uncut, it
  // would wrap to 70000 - 65536 = 4464.
  const std::string huge(70000, 'h');
  chain.AddRaw(huge.data(), huge.size());
  chain.PutRaw(2, huge.data(), huge.size());  // no record there yet: appended
  EXPECT_EQ(chain.Count(), 3);
  EXPECT_EQ(RawAt(chain, 0), binary);
  EXPECT_EQ(RawAt(chain, 1), std::string(StringChain::kMaxRecordSize, 'h'));
  EXPECT_EQ(RawAt(chain, 2), std::string(StringChain::kMaxRecordSize, 'h'));

  // GetRaw copies no more than the smaller of the buffer and the record.
  std::string buffer(8, '.');
  chain.GetRaw(0, buffer.data(), buffer.size());
  // Only the record's 4 bytes are written, so the other 4 keep their dots.
  EXPECT_EQ(buffer, binary + "....");
  buffer.assign(8, '.');
  chain.GetRaw(0, buffer.data(), 2);
  EXPECT_EQ(buffer, std::string("a\0......", 8));
  buffer.assign(8, '.');
  chain.GetRaw(3, buffer.data(), buffer.size());
  EXPECT_EQ(buffer, "........");

  // 3 bytes fit where the 4-byte record was, so they are written over it and the entry's size
  // drops to 3.
  chain.PutRaw(0, "xyz", 3);
  EXPECT_EQ(RawAt(chain, 0), "xyz");
  EXPECT_EQ(chain.Count(), 3);
}

TEST(StringChain, PutReplacesInPlace) {
  struct Row {
    std::int32_t at;
    Records expected;
  };
  // The new record takes 4 bytes and the old ones 2, so each Put moves the bytes to the end of the
  // arena while the position stays the same.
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
  // Position 3 is past the single record, so the text is appended and lands at position 1, not 3.
  one.Put(3, "appended");
  EXPECT_EQ(Contents(one), (Records{"new", "appended"}));
}

TEST(StringChain, ClearEmptiesAndChainStaysUsable) {
  StringChain chain;
  // Clearing a chain that has no storage yet must work, as the destructor does the same for a
  // chain that was never filled.
  chain.Clear();
  EXPECT_EQ(chain.Count(), 0);
  Fill(chain, {"a", "b"});
  chain.Clear();
  EXPECT_EQ(chain.Count(), 0);
  EXPECT_EQ(chain.Get(0).str(), "");
  chain.Add("c");
  EXPECT_EQ(Contents(chain), (Records{"c"}));
}

TEST(StringChain, LaidOutInAnOrderOfVisitKeepsEveryRecordInPlace) {
  StringChain chain;
  Fill(chain, {"first", "", "third record", "4"});
  // The record grows from 6 bytes to 19. The 6 dead bytes are fewer than the 35 live ones, so no
  // compaction happens yet and the layout below has to drop them.
  chain.Put(0, "longer than it was");  // leaves dead bytes behind
  const Records before = Contents(chain);
  chain.LayOutInOrder({2, 0, 3, 1});
  EXPECT_EQ(Contents(chain), before);
  // The records now lie in the order of visit, one after another.
  StringChain::Node third{}, first{};
  ASSERT_TRUE(chain.NodeAt(2, &third));
  ASSERT_TRUE(chain.NodeAt(0, &first));
  // Record 2 is visited first and takes offsets 0 to 12, so record 0 must start at 13.
  EXPECT_EQ(third.data + third.size, first.data);
  // The rebuilt arena is exactly as large as its live bytes, so this longer record also makes it
  // grow again.
  chain.Put(3, "a longer fourth");
  chain.Add("fifth");
  EXPECT_EQ(Contents(chain),
            (Records{"longer than it was", "", "third record", "a longer fourth", "fifth"}));
}

// Compares the chain's raw records with a plain model of them, each one named on a mismatch.
void ExpectRawRecords(const StringChain& chain, const Records& model) {
  // A count mismatch leaves this helper at once, before the loop could index past the model; the
  // calling test carries on.
  ASSERT_EQ(chain.Count(), static_cast<std::int32_t>(model.size()));
  for (std::int32_t i = 0; i < chain.Count(); ++i) {
    EXPECT_EQ(RawAt(chain, i), model[static_cast<std::size_t>(i)]) << "record " << i;
  }
}

// Mirrors what Add and Put store. The size must not exceed 255, or the cast would lose part of it.
std::string WithLengthByte(const std::string& text) {
  std::string record(1, static_cast<char>(text.size()));
  return record += text;
}

TEST(StringChain, ManyChangesKeepEveryRecord) {
  // Records grow and shrink in place and move to the end of the storage, which is rebuilt from
  // time to time; sorts leave the records in another order than their bytes.
  std::mt19937 random(99);
  // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap around for 0.
  auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto text = [&](int step) {
    // Mostly short or long, so that a Put often does not fit where the record was.
    std::size_t size = below(2) == 0 ? below(8) : 200 + below(56);
    std::string t(size, static_cast<char>('a' + step % 26));
    // Every seventh byte, starting with the first, may take any value, so sorts meet zero bytes
    // and bytes from 0x80 up.
    for (std::size_t k = 0; k < t.size(); k += 7) t[k] = static_cast<char>(below(256));
    return t;
  };
  StringChain chain;
  Records model;  // the raw records, length byte included
  for (int step = 0; step < 20000; ++step) {
    std::int32_t count = chain.Count();
    // i may equal count, which names no record; a replacement drawn with it falls through to the
    // append branch below.
    std::int32_t i = static_cast<std::int32_t>(below(static_cast<std::size_t>(count) + 1));
    std::size_t op = below(20);
    // Below 20 records the step appends. Above 60 it replaces, unless i equals count, so the chain
    // hovers around that size while replacements keep making dead bytes.
    if (count < 20) op = 19;
    if (count > 60) op = 0;
    if (op < 18 && i < count) {
      std::string t = text(step);
      chain.Put(i, t);
      model[static_cast<std::size_t>(i)] = WithLengthByte(t);
    } else if (op == 18) {
      chain.SortTexts();
      // The length byte is skipped, or short texts would sort before long ones. The sort need not
      // be stable, since records with equal texts are identical.
      std::sort(model.begin(), model.end(), [](const std::string& a, const std::string& b) {
        return a.substr(1) < b.substr(1);
      });
    } else {
      std::string t = text(step);
      chain.Add(t);
      model.push_back(WithLengthByte(t));
    }
    if (step % 1000 == 0) ExpectRawRecords(chain, model);
  }
  ExpectRawRecords(chain, model);
}

TEST(StringChain, RecordsMayBeCopiedFromTheChainItself) {
  // Every source points into the chain's own storage, which the copy may have to grow.
  std::mt19937 random(5);
  auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  StringChain chain;
  Records model;
  for (int k = 0; k < 8; ++k) {
    std::string t(static_cast<std::size_t>(10 + 30 * k), static_cast<char>('A' + k));
    chain.Add(t);
    model.push_back(WithLengthByte(t));
  }
  for (int step = 0; step < 2000; ++step) {
    std::size_t count = model.size();
    std::int32_t i = static_cast<std::int32_t>(below(count));
    std::int32_t j = static_cast<std::int32_t>(below(count));
    StringChain::Node node{};
    ASSERT_TRUE(chain.NodeAt(j, &node));
    // The expected bytes are copied first: the changes below may move or overwrite the storage
    // node.data points into.
    std::string source(node.data, node.size);
    switch (step % 4) {
      case 0:
        if (count < 200) {
          chain.AddRaw(node.data, node.size);
          model.push_back(source);
        }
        break;
      case 1:
        chain.PutRaw(i, node.data, node.size);
        model[i] = source;
        break;
      case 2:  // a record's own tail, overlapping it
        // With 11 bytes, the 6 from offset 5 move to offset 0 and the ranges share one byte, hence
        // memmove in PutRaw. A 1-byte record stays whole, so none shrinks to nothing.
        chain.PutRaw(j, node.data + node.size / 2, node.size - node.size / 2);
        model[j] = source.substr(node.size / 2);
        break;
      default:
        // Halved records may start with a byte that is no true length. View limits it to the bytes
        // present: six 'A's read as length 65, cut to 5. The model takes its text from View for
        // that reason.
        model[i] = WithLengthByte(std::string(chain.View(j)));
        chain.Put(i, chain.View(j));
        break;
    }
  }
  ExpectRawRecords(chain, model);
}

TEST(SortTexts, OrdersByByteValue) {
  struct Row {
    Records input;
    Records expected;
  };
  // Digits compare as bytes, not as numbers, so U10 comes before U2.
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
    chain.SortTexts();
    EXPECT_EQ(Contents(chain), row.expected) << Describe(row.input);
  }
}

TEST(SortTexts, ComparesEveryByte) {
  // The first 16 bytes of a text decide most comparisons by themselves; these cases are the
  // ones where they do not, or where a zero byte looks like the end of a short text.
  using namespace std::string_literals;  // for the zero bytes
  // "A" and "A\0" pad to the same 16-byte key, so only the full comparison, where the shorter text
  // comes first, can order them.
  const Records rows[] = {
      {"A\0"s, "A"s, ""s, "\0"s, "\0\0"s, "\xFF"s, "\x7F"s, "\x80"s, "\x01"s},
      {"0123456789ABCDE\0"s, "0123456789ABCDE"s, "0123456789ABCDEF"s, "0123456789ABCDE\xFF"s,
       "0123456789ABCDE\0\0"s, "0123456789ABCDEF\0"s, "0123456789ABCDE\0A"s},
      {"0123456789ABCDEFb"s, "0123456789ABCDEFa"s, "0123456789ABCDEF"s, "0123456789ABCDEFab"s,
       "0123456789ABCDEF\0"s, "0123456789ABCDEF\xFF"s, "0123456789ABCDEFa\0"s},
      {"0123456789ABCDEF0123456789ABCDEF2"s, "0123456789ABCDEF0123456789ABCDEF1"s,
       "0123456789ABCDEF0123456789ABCDEF"s, "0123456789ABCDEF0123456789ABCDEF1"s,
       "0123456789ABCDE"s, "0123456789ABCDEF0123456789ABCDEF\x80"s},
      {std::string(255, '\xFF'), std::string(254, '\xFF'), std::string(255, '\0'), ""s},
  };
  for (const Records& input : rows) {
    StringChain chain;
    Fill(chain, input);
    chain.SortTexts();
    Records expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Contents(chain), expected) << Describe(input);
  }

  // Random texts after shared prefixes of 0, 15, 16 and 17 bytes, from a few bytes that
  // include the lowest, the highest and both sides of 0x80; enough of them that many share a
  // long start.
  const std::string prefixes[] = {"", "0123456789ABCDE", "0123456789ABCDEF", "0123456789ABCDEFG"};
  // A list of characters rather than a string literal, so there is no terminator and the indices 0
  // to 6 cover it exactly.
  const char alphabet[] = {'\0', '\x01', 'a', 'b', '\x7F', '\x80', '\xFF'};
  std::mt19937 random(16);
  for (int round = 0; round < 200; ++round) {
    Records input(std::uniform_int_distribution<std::size_t>(0, 300)(random));
    for (std::string& text : input) {
      text = prefixes[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
      // After the 15-byte prefix one tail byte still falls within the sort key; after 16 or 17 the
      // whole tail lies beyond it.
      std::size_t tail = std::uniform_int_distribution<std::size_t>(0, 4)(random);
      for (std::size_t k = 0; k < tail; ++k) {
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, 6)(random)];
      }
    }
    StringChain chain;
    Fill(chain, input);
    chain.SortTexts();
    Records expected = input;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Contents(chain), expected) << "round " << round;
  }
}

TEST(SortTexts, SortsLargeChainsOfAnyShape) {
  constexpr int kCount = 20000;
  Records ascending;
  // Starting at 100000 gives every number six digits, so byte order and numeric order agree.
  for (int i = 0; i < kCount; ++i) ascending.push_back(std::to_string(100000 + i));
  Records descending(ascending.rbegin(), ascending.rend());
  // With all keys and texts equal, each comparison falls through to the old position, which keeps
  // the ordering strict.
  Records equal(kCount, "same");
  Records shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // Rises through the lower half of the values and falls back again, so each value occurs twice,
  // far apart except at the peak.
  Records organ_pipe;
  for (int i = 0; i < kCount / 2; ++i) organ_pipe.push_back(ascending[i]);
  for (int i = kCount / 2 - 1; i >= 0; --i) organ_pipe.push_back(ascending[i]);

  for (const Records* input : {&ascending, &descending, &equal, &shuffled, &organ_pipe}) {
    StringChain chain;
    Fill(chain, *input);
    chain.SortTexts();
    Records expected = *input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Contents(chain), expected) << "input starting " << input->front();
  }
}

}  // namespace
}  // namespace skelvane
