/*
 * Checks the ShortText class and the functions around it by running small tables of inputs against
 * expected results. A table test declares its own Row type, loops over its rows and names the
 * failing input in the message, so a new case is usually one more row. The tests share no state
 * and can run in any order or alone. The rows crowd around the edges: 255 bytes of text, the ends
 * of the 32-bit range, eight-byte words, and empty input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/ShortText.h"

namespace skelvane {
namespace {

TEST(ShortText, KeepsFirst255Bytes) {
  std::string long_text(300, 'x');
  // The two marks straddle the limit: index 254 is the last byte kept, index 255 the first one
  // dropped.
  long_text[254] = 'L';
  long_text[255] = 'R';
  ShortText text(long_text);
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text[254], 'L');

  // 250 bytes leave room for five, so "12345" goes in and "67890" is lost. The text is then full,
  // and the single character must be ignored: the size is held in one byte, and counting on from
  // 255 would wrap it to 0.
  ShortText appended(std::string(250, 'a'));
  appended += "1234567890";
  EXPECT_EQ(appended.str(), std::string(250, 'a') + "12345");
  appended += 'z';
  EXPECT_EQ(appended.size(), 255u);
}

// Every byte against the code page 1252 table, row by row.
TEST(UpCaseChar, FollowsCodePage1252Table) {
  // An inclusive range of bytes whose upper cases run in step with it. In the row 0xE0 to 0xF6,
  // byte 0xE5 is expected to become 0xC0 + 5 = 0xC5.
  struct Row {
    int first;
    int last;
    int upper_of_first;  // -1: the bytes stay as they are
  };
  const Row rows[] = {
      {0x00, 0x60, -1}, {0x61, 0x7A, 0x41}, {0x7B, 0x99, -1},   {0x9A, 0x9A, 0x8A},
      {0x9B, 0x9B, -1}, {0x9C, 0x9C, 0x8C}, {0x9D, 0xDF, -1},   {0xE0, 0xF6, 0xC0},
      {0xF7, 0xF7, -1}, {0xF8, 0xFE, 0xD8}, {0xFF, 0xFF, 0x9F},
  };
  // The first byte no row has covered yet; a gap or an overlap between rows stops the test.
  int next = 0;
  for (const Row& row : rows) {
    ASSERT_EQ(row.first, next) << "rows must cover every byte once";
    // The counter is an int because an unsigned char could never exceed 0xFF, and the last row
    // would loop forever.
    for (int c = row.first; c <= row.last; ++c) {
      int expected = row.upper_of_first < 0 ? c : row.upper_of_first + (c - row.first);
      // Where char is signed, 0xC0 would compare as -64; the cast back to unsigned char keeps it
      // 192.
      EXPECT_EQ(static_cast<unsigned char>(UpCaseChar(static_cast<char>(c))), expected)
          << "byte 0x" << std::hex << c;
    }
    next = row.last + 1;
  }
  // Without this check, a table cut short at its end would still pass.
  EXPECT_EQ(next, 256);
}

TEST(UpperCase, MapsEveryCharacter) {
  struct Row {
    std::string input;
    std::string expected;
  };
  // The sharp s literals are split because a hex escape swallows every hex digit after it: the "e"
  // or "E" would become part of the escape.
  const Row rows[] = {
      {"", ""},
      {"abc xyz 019 {|}~", "ABC XYZ 019 {|}~"},
      {"stra\xDF"
       "e",
       "STRA\xDF"
       "E"},  // sharp s has no single-byte upper case
      {"\xFF", "\x9F"},
      {"\xF7", "\xF7"},
      {"\xE9t\xE9", "\xC9T\xC9"},
      {"\x9A\x9C\x9E", "\x8A\x8C\x9E"},
      {std::string(300, 'q'), std::string(255, 'Q')},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(UpperCase(row.input).str(), row.expected) << "input: " << row.input;
  }
}

TEST(Trim, RemovesBlanksOnly) {
  struct Row {
    std::string input;
    std::string left;
    std::string right;
    std::string both;
  };
  // Every input is shorter than eight bytes, so these rows exercise just the byte-by-byte loops.
  const Row rows[] = {
      {"", "", "", ""},
      {"     ", "", "", ""},
      {"  ab  ", "ab  ", "  ab", "ab"},
      {"a b", "a b", "a b", "a b"},
      {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},
      {" \t a \t ", "\t a \t ", " \t a \t", "\t a \t"},
      {"\r x\n", "\r x\n", "\r x\n", "\r x\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("input: \"" + row.input + "\"");
    EXPECT_EQ(TrimLeft(row.input).str(), row.left);
    EXPECT_EQ(TrimRight(row.input).str(), row.right);
    EXPECT_EQ(Trim(row.input).str(), row.both);
  }
}

// Trimming looks at eight bytes at a time: every count of blanks on either side of every kind of
// inner text, over several words.
TEST(Trim, RemovesAnyNumberOfBlanksAroundAnyText) {
  // No text starts or ends with a blank, so trimming both sides must give it back exactly. The
  // zero byte needs its explicit length, or the string would be empty. 0xA0 differs from a blank
  // only in its top bit, the hardest case for finding the right byte within a word.
  const std::string inner[] = {"",
                               "a",
                               "a b",
                               "\t",
                               std::string(9, 'x') + " " + std::string(8, 'y'),
                               std::string("\0", 1),
                               "\xA0\xFF"};
  for (const std::string& text : inner) {
    // Up to 17 blanks means two whole words and one more. With 10 blanks before "a" and at least 5
    // after, the first word is skipped and the second finds "a" at offset 2, so the cut is at 8 +
    // 2 = 10.
    for (std::size_t lead = 0; lead <= 17; ++lead) {
      for (std::size_t tail = 0; tail <= 17; ++tail) {
        // A named string, since the views returned below point into it.
        const std::string input = std::string(lead, ' ') + text + std::string(tail, ' ');
        SCOPED_TRACE("input: \"" + input + "\"");
        // With no inner text the two runs of blanks join into one, and trimming either side
        // removes it all.
        const bool blank = text.empty();
        EXPECT_EQ(TrimLeftView(input), blank ? "" : text + std::string(tail, ' '));
        EXPECT_EQ(TrimRightView(input), blank ? "" : std::string(lead, ' ') + text);
        EXPECT_EQ(TrimView(input), text);
      }
    }
  }
}

TEST(PadRight, PadsWithBlanksOrCuts) {
  struct Row {
    std::string s;
    int w;
    std::string expected;
  };
  const Row rows[] = {
      {"ABCDEFGHIJ", 4, "ABCD"},
      {"AB", 5, "AB   "},
      {"AB", 2, "AB"},
      {"AB", 0, ""},
      {"", 3, "   "},
      {"", 0, ""},
      {"AB", 255, "AB" + std::string(253, ' ')},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PadRight(row.s, row.w).str(), row.expected) << row.s << " to " << row.w;
  }
}

TEST(Columns, TakesOneBasedColumns) {
  struct Row {
    std::string s;
    std::size_t first;
    std::size_t width;
    std::string expected;
  };
  // Column 0 does not exist and gives an empty result; column 9 of eight characters is just past
  // the end. A width reaching beyond the text is cut, as in "GH".
  const Row rows[] = {
      {"ABCDEFGH", 1, 3, "ABC"},
      {"ABCDEFGH", 3, 2, "CD"},
      {"ABCDEFGH", 7, 10, "GH"},
      {"ABCDEFGH", 8, 1, "H"},
      {"ABCDEFGH", 9, 1, ""},
      {"ABCDEFGH", 0, 3, ""},
      {"", 1, 1, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::string(Columns(row.s, row.first, row.width)), row.expected)
        << row.s << " from " << row.first << " width " << row.width;
  }
}

TEST(ReplaceAll, ScansLeftToRightWithoutSearchingInsertedText) {
  struct Row {
    std::string s;
    std::string find;
    std::string repl;
    std::string expected;
  };
  std::string near_full = std::string(250, 'x') + "Y";
  // "aaa" with "aa" matches once and goes on behind the match, leaving "ba". In the row of 200,
  // 127 replacements give 254 bytes and the next adds only one "b".
  const Row rows[] = {
      {"100%%", "%%", "%", "100%"},
      {"100%%", "", "%", "100%%"},
      {"", "%", "x", ""},
      {"aaa", "a", "aa", "aaaaaa"},  // the inserted "a"s are not searched again
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"aXbXc", "X", "--", "a--b--c"},
      {"abcabc", "abc", "", ""},
      {"abab", "abc", "x", "abab"},
      {"ab", "abc", "x", "ab"},
      {std::string(200, 'a'), "a", "bb", std::string(255, 'b')},
      {near_full, "Y", "zzzzzzzzzz", std::string(250, 'x') + "zzzzz"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReplaceAll(row.s, row.find, row.repl).str(), row.expected)
        << "\"" << row.s << "\" find \"" << row.find << "\" repl \"" << row.repl << "\"";
  }
}

TEST(IntToStr, WritesDecimalWithoutPadding) {
  struct Row {
    std::int32_t n;
    std::string expected;
  };
  // The minimum is the longest result, 11 characters, and its magnitude has no positive 32-bit
  // counterpart.
  const Row rows[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {1000, "1000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const Row& row : rows) EXPECT_EQ(IntToStr(row.n).str(), row.expected) << row.n;
}

TEST(StrToReal, ReadsCompleteNumbersOnly) {
  struct Row {
    std::string s;
    double expected;
  };
  // Refused texts and real zeros both give 0. "12 " is refused because only leading blanks are
  // skipped, and "1e" because an exponent without digits spoils the whole number.
  const Row rows[] = {
      {"12.7", 12.7},    {"0", 0},      {"42", 42},      {"-3.5", -3.5},  {"+4", 4},
      {"   8.25", 8.25}, {"1e3", 1000}, {"1.5E+2", 150}, {"-2e-1", -0.2}, {"007", 7},
      {"12mm", 0},       {"", 0},       {"   ", 0},      {"12 ", 0},      {"\t5", 0},
      {"-", 0},          {"+", 0},      {".", 0},        {"1e", 0},       {"1e+", 0},
      {"1..2", 0},       {"--1", 0},    {"1,5", 0},      {"$1F", 0},      {"1 2", 0},
  };
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(StrToReal(row.s), row.expected) << row.s;
}

TEST(RealSettingToInt, TruncatesTowardZeroAndClamps) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    std::string s;
    std::int32_t expected;
  };
  // Values are clamped while still doubles, since converting one out of range to an integer is
  // undefined. "1e999" arrives as infinity and "1e-999" as zero.
  const Row rows[] = {
      {"2.9", 2},
      {"-2.9", -2},
      {"0.99", 0},
      {"-0.99", 0},
      {"  150  ", 150},  // a setting is trimmed first
      {"200.0", 200},
      {"abc", 0},
      {"", 0},
      {"2147483646.7", 2147483646},
      {"2147483647", kMax},
      {"2147483647.9", kMax},
      {"2147483648", kMax},
      {"1e20", kMax},
      {"1e999", kMax},
      {"-2147483648", kMin},
      {"-2147483648.9", kMin},
      {"-2147483649", kMin},
      {"-1e20", kMin},
      {"-1e999", kMin},
      {"1e-999", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(RealSettingToInt(row.s), row.expected) << row.s;
}

TEST(ParseIntegerField, AcceptsWholeSigned32BitIntegers) {
  struct Row {
    std::string text;
    bool is_number;
    std::int32_t value;
  };
  // The limit applies to the magnitude, not the digit count, so many leading zeros are fine.
  // 2147483648 is accepted only with a minus sign, in decimal or hexadecimal. The long row of
  // nines is refused at its tenth digit, well before 64 bits could overflow.
  const Row rows[] = {
      {"007", true, 7},
      {"+7", true, 7},
      {"-7", true, -7},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"+$a", true, 10},
      {"   12", true, 12},
      {"0", true, 0},
      {"0000000000000000000042", true, 42},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {"$7FFFFFFF", true, 2147483647},
      {"-$80000000", true, std::numeric_limits<std::int32_t>::min()},
      {"7A", false, 0},
      {"7 ", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$80000000", false, 0},
      {"$FFFFFFFF", false, 0},
      {"99999999999999999999999", false, 0},
      {"\t7", false, 0},
      {"+-7", false, 0},
      {"0x1F", false, 0},
      {"$G", false, 0},
      {"1F", false, 0},
      {"1.0", false, 0},
      {"7$", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("text: \"" + row.text + "\"");
    // No accepted row has this value, so a write on refusal would show.
    std::int32_t value = 12345;
    ASSERT_EQ(ParseIntegerField(row.text, &value), row.is_number);
    EXPECT_EQ(value, row.is_number ? row.value : 12345);  // untouched when no number
  }
}

TEST(VisibleText, EscapesControlBytesOnly) {
  EXPECT_EQ(VisibleText("a\x1b[2Jb\x07"), "a\\x1b[2Jb\\x07");
  // The length of 7 is given because the text starts with a zero byte. The backslash comes through
  // single, not doubled.
  EXPECT_EQ(VisibleText(std::string("\0\t\x7f\x80\xe9 \\", 7)), "\\x00\\x09\\x7f\x80\xe9 \\");
}

}  // namespace
}  // namespace skelvane
