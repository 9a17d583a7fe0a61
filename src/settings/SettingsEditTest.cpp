// Changing settings in the settings file: new values where the reader finds the keys, new lines
// where it would not, and every other byte as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "settings/SettingsEdit.h"
#include "settings/SettingsFile.h"

namespace skelvane::testing {
namespace {

TEST(WithSettings, ChangesOnlyTheKeyLinesOfTheSection) {
  struct Row {
    const char* name;
    std::string before;
    SettingValues values;
    std::string after;
  };
  const std::string kFile =
      "Comment first\r\nPosIncX=1\r\n[Settings]\r\n  A comment = with a sign\r\n"
      "  posincx =  5 \r\nRotation=R0\r\n\r\n[Header0]\r\nL0=GRID "
      "MM;\r\n[settings]\r\nPosMaxX=9\r\n";
  const std::vector<Row> rows = {
      // The key keeps its spelling and blanks before the sign; the line before the header and
      // the second section of the same name are not the section.
      {"replaced",
       kFile,
       {{"PosIncX", "20"}},
       "Comment first\r\nPosIncX=1\r\n[Settings]\r\n  A comment = with a sign\r\n"
       "  posincx =20\r\nRotation=R0\r\n\r\n[Header0]\r\nL0=GRID "
       "MM;\r\n[settings]\r\nPosMaxX=9\r\n"},
      // A comment line with a sign is a key line to the reader ("A COMMENT"), and so is changed.
      {"missing key after the last key line",
       kFile,
       {{"PosMaxX", "200"}, {"Rotation", ""}},
       "Comment first\r\nPosIncX=1\r\n[Settings]\r\n  A comment = with a sign\r\n"
       "  posincx =  5 \r\nRotation=\r\nPosMaxX=200\r\n\r\n[Header0]\r\nL0=GRID MM;\r\n"
       "[settings]\r\nPosMaxX=9\r\n"},
      {"missing section at the end",
       "[Header0]\nL0=X\n",
       {{"Placement", "Connected"}},
       "[Header0]\nL0=X\n[Settings]\r\nPlacement=Connected\r\n"},
      {"last line without an end", "[Settings]\nA=1", {{"B", "2"}}, "[Settings]\nA=1\r\nB=2\r\n"},
      {"lone CR line ends kept", "[Settings]\rA=1\rB=2\r", {{"a", "x"}}, "[Settings]\rA=x\rB=2\r"},
      {"empty file", "", {{"A", "1"}}, "[Settings]\r\nA=1\r\n"},
      // An indented header is no header; a header with text after its bracket neither.
      {"no header",
       "  [Settings]\r\n[Settings] x\r\nA=1\r\n",
       {{"A", "2"}},
       "  [Settings]\r\n[Settings] x\r\nA=1\r\n[Settings]\r\nA=2\r\n"},
      {"header at the end", "[Settings]", {{"A", "1"}}, "[Settings]\r\nA=1\r\n"},
      {"only the first of two",
       "[Settings]\r\nA=1\r\nA=2\r\n",
       {{"A", "3"}},
       "[Settings]\r\nA=3\r\nA=2\r\n"},
      {"a value cannot add lines",
       "[Settings]\r\nA=1\r\n",
       {{"A", "x\r\nDestPath=/"}},
       "[Settings]\r\nA=x\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);

    EXPECT_EQ(WithSettings(row.before, "Settings", row.values), row.after);
  }
}

TEST(WriteSettings, WritesWhatTheReaderThenFinds) {
  TempDir tmp;
  std::string path = tmp.File("SKELVANE.INI");
  WriteFile(path, "[Settings]\r\nPosIncX=1\r\n[Footer1]\r\nL0=RATSNEST;\r\n");
  std::string reason;

  ASSERT_TRUE(
      WriteSettings(path, "settings", {{"PosIncX", "25"}, {"Placement", "Connected"}}, &reason))
      << reason;

  EXPECT_EQ(ReadFile(path),
            "[Settings]\r\nPosIncX=25\r\nPlacement=Connected\r\n[Footer1]\r\nL0=RATSNEST;\r\n");
  SettingsFile settings;
  ASSERT_TRUE(LoadSettings(path, &settings, &reason));
  EXPECT_EQ(ReadSetting(settings, "Settings", "placement").str(), "Connected");
  EXPECT_EQ(ReadSetting(settings, "Footer1", "L0").str(), "RATSNEST;");
  // A file that is not there is made; a folder in its place is not replaced.
  ASSERT_TRUE(WriteSettings(tmp.File("NEW.INI"), "Settings", {{"A", "1"}}, &reason));
  EXPECT_EQ(ReadFile(tmp.File("NEW.INI")), "[Settings]\r\nA=1\r\n");
  EXPECT_FALSE(WriteSettings(tmp.Path(), "Settings", {{"A", "1"}}, &reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace skelvane::testing
