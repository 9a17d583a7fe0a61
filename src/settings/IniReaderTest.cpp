/*
 * Checks settings lookups from whole files down to single steps. One shared list of lines is
 * written with three kinds of line end, and one table of lookups runs against each of these files.
 * Smaller tests cover unreadable files, overlong lines, a file changed between lookups and the
 * line splitter. The last test drives FindSection and FindKey on one open reader, where the
 * outcome depends on the order of the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "settings/IniReader.h"
#include "support/LineReader.h"

namespace skelvane {
namespace {

using skelvane::testing::CrLf;
using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;

// One settings file with every kind of line; the lookups below run against it.
const std::vector<std::string> kSettings = {
    "Loose=before any header",
    "[settings]",
    "DestPath=C:\\OUT",
    "Rotation = R90 ",
    "OutputExt=",
    "L1==x",
    "  Dest Path  = spaced key ",
    "Mixed=Value Keeps Case",
    "Mixed=second one",
    "no equals sign here",
    "",
    " [Indented]",
    "Indented=belongs to settings",
    "[Comment] ; note",
    "AfterComment=still settings",
    "[Settings",
    "AfterOpen=still settings",
    "[Other]x]",
    "OtherKey=other",
    "Shared=from other",
    "[ Spaced Name ]",
    "SpacedKey=yes",
    "[settings]",
    "LateKey=second settings section",
    "[Trail]   ",
    "Shared=from trail",
    "\tTabbed=tab",
    "[A=B]",
    "Caf\xE9=accent",
};

// An empty expected text stands both for a missing key and for a present one without a value, such
// as OutputExt=, because ReadIniString returns the same for the two.
TEST(ReadIniString, LooksUpKeyInFirstMatchingSection) {
  struct Row {
    std::string section;
    std::string key;
    std::string expected;
  };
  // The key "[A" without a section would match "[A=B]" if that line were split at its "="; it
  // gives the empty text because headers are skipped first. The bytes E9 and C9 match each other,
  // so ignoring case also covers accented letters.
  const Row rows[] = {
      {"Settings", "DestPath", "C:\\OUT"},
      {"SETTINGS", "destpath", "C:\\OUT"},
      {"  settings  ", "  DestPath ", "C:\\OUT"},
      {"Settings", "Rotation", " R90 "},  // the value keeps its blanks
      {"Settings", "OutputExt", ""},
      {"Settings", "L1", "=x"},
      {"Settings", "dest path", " spaced key "},
      {"Settings", "Mixed", "Value Keeps Case"},  // the first of two
      {"Settings", "no equals sign here", ""},
      // An indented header, a header followed by a note and an unclosed one are no headers.
      {"Settings", "Indented", "belongs to settings"},
      {"Indented", "Indented", ""},
      {"Settings", "AfterComment", "still settings"},
      {"Comment", "AfterComment", ""},
      {"Settings", "AfterOpen", "still settings"},
      // [Other]x] is the header of OTHER, and it ends the first settings section.
      {"Other", "OtherKey", "other"},
      {"Other]x", "OtherKey", ""},
      {"Settings", "OtherKey", ""},
      {"Settings", "LateKey", ""},  // only the first section of a name is searched
      {"Spaced Name", "SpacedKey", "yes"},
      {"Trail", "Shared", "from trail"},
      {"Trail", "Tabbed", ""},  // a tab is no blank
      {"Trail", "\tTabbed", "tab"},
      {"A=B", "CAF\xC9", "accent"},
      {"a=b", "caf\xE9", "accent"},
      {"Missing", "DestPath", ""},
      {"Settings", "Missing", ""},
      // Without a section the first key line of the whole file counts, headers aside.
      {"", "Loose", "before any header"},
      {"Settings", "Loose", ""},
      {"", "Shared", "from other"},
      {"", "LateKey", "second settings section"},
      {"", "DestPath", "C:\\OUT"},
      {"   ", "Rotation", " R90 "},
      {"", "[A", ""},
      {"", "", ""},
      {"Settings", "", ""},
  };
  // The same file with each kind of line end.
  std::string crlf = CrLf(kSettings);
  std::string lf;
  std::string cr;
  for (const std::string& line : kSettings) {
    lf += line + "\n";
    cr += line + "\r";
  }
  // The loop runs over pointers so that the message below can tell by address which line end
  // failed.
  for (const std::string* bytes : {&crlf, &lf, &cr}) {
    TempDir dir;
    const std::string file = dir.File("SKELVANE.INI");
    WriteFile(file, *bytes);
    for (const Row& row : rows) {
      EXPECT_EQ(ReadIniString(file, row.section, row.key).str(), row.expected)
          << "[" << row.section << "] " << row.key << " in a file ended by "
          << (bytes == &crlf ? "CR LF"
              : bytes == &lf ? "LF"
                             : "CR");
    }
  }
}

TEST(ReadIniString, UnreadableFileGivesEmptyText) {
  TempDir dir;
  WriteFile(dir.File("empty.ini"), "");
  // dir.Path() is a folder: trying to read it must end in the empty text, as for a missing file.
  const std::string cases[] = {"", dir.File("missing.ini"), dir.Path(), dir.File("empty.ini")};
  for (const std::string& file : cases) {
    EXPECT_EQ(ReadIniString(file, "", "Key").str(), "") << file;
    EXPECT_EQ(ReadIniString(file, "Settings", "Key").str(), "") << file;
  }
}

TEST(ReadIniString, LongLineKeepsFirst255Bytes) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.INI");
  std::string long_value(300, 'v');
  // "L1=" takes 3 of the 255 bytes, which leaves bytes 0 to 251 of the value. The E at 252 is the
  // first byte cut off.
  long_value[252] = 'E';
  WriteFile(file, CrLf({"[Header0]", "L1=" + long_value, "L2=short", "L3=" + long_value + "=x"}));
  EXPECT_EQ(ReadIniString(file, "Header0", "L1").str(), long_value.substr(0, 252));
  EXPECT_EQ(ReadIniString(file, "Header0", "L2").str(), "short");
  EXPECT_EQ(ReadIniString(file, "Header0", "L3").str(), long_value.substr(0, 252));
}

TEST(ReadIniString, ReadsTheFileAnewForEveryLookup) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.INI");
  WriteFile(file, CrLf({"[Settings]", "PosIncX=100"}));
  EXPECT_EQ(ReadIniString(file, "Settings", "PosIncX").str(), "100");
  // The second lookup would still give 100 if anything were kept from the first.
  WriteFile(file, CrLf({"[Settings]", "PosIncX=250"}));
  EXPECT_EQ(ReadIniString(file, "Settings", "PosIncX").str(), "250");
}

TEST(SplitKeyValue, SplitsAtFirstEqualsSign) {
  struct Row {
    std::string line;
    bool has_equals;
    std::string key;
    std::string value;
  };
  // "\tk" keeps its tab, as only blanks are trimmed, and byte F6 becomes D6 while DF stays. The
  // literals are broken after DF because the hex escape would otherwise take in the following e or
  // E as another digit.
  const Row rows[] = {
      {"Key=Value", true, "KEY", "Value"},
      {"  Dest Path  = C:\\X ", true, "DEST PATH", " C:\\X "},
      {"L1==x", true, "L1", "=x"},
      {"x=", true, "X", ""},
      {"=x", true, "", "x"},
      {"\tk=v", true, "\tK", "v"},
      {"gr\xF6\xDF"
       "e=1",
       true,
       "GR\xD6\xDF"
       "E",
       "1"},
      {"no equals", false, "", ""},
      {"", false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("line: \"" + row.line + "\"");
    // Filled beforehand, so that an empty key or value expected by a row must have been written by
    // the call.
    ShortText key("untouched");
    ShortText value("untouched");
    ASSERT_EQ(SplitKeyValue(row.line, &key, &value), row.has_equals);
    // Without "=" only the return value is checked, not what the two texts hold.
    if (row.has_equals) {
      EXPECT_EQ(key.str(), row.key);
      EXPECT_EQ(value.str(), row.value);
    }
  }
}

TEST(FindKey, ReadsOnFromWhereTheLastStepStopped) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.INI");
  WriteFile(file, CrLf({"K=top", "[A]", "K=first", "[B]", "K=b", "[A]", "K=second"}));
  TextReader reader;
  ASSERT_TRUE(reader.Open(file));
  ShortText value;
  // K=top is passed over here, since the search for [A] reads beyond it.
  ASSERT_TRUE(FindSection(reader, "A"));
  ASSERT_TRUE(FindKey(reader, true, "K", &value));
  EXPECT_EQ(value.str(), "first");
  // The failed search has read the header [B] as well, so the next FindSection starts after it and
  // finds the second [A].
  EXPECT_FALSE(FindKey(reader, true, "K", &value));  // stops at [B]
  ASSERT_TRUE(FindSection(reader, "A"));
  ASSERT_TRUE(FindKey(reader, true, "K", &value));
  EXPECT_EQ(value.str(), "second");
  // The search does not wrap round: both [A] headers lie behind the reader by now.
  EXPECT_FALSE(FindSection(reader, "A"));

  reader.Rewind();
  ASSERT_TRUE(FindSection(reader, "B"));
  ASSERT_TRUE(FindKey(reader, false, "K", &value));
  EXPECT_EQ(value.str(), "b");
  ASSERT_TRUE(FindKey(reader, false, "K", &value));  // crosses the next header
  EXPECT_EQ(value.str(), "second");
}

}  // namespace
}  // namespace skelvane
