/*
 * Tests the settings index built by LoadSettings and the look-ups ReadSetting makes in it, on real
 * files written to a temporary folder. The widest test has no expected values of its own: it looks
 * the same names up through ReadIniString, which reads the file by its path, and requires equal
 * answers. The others pin down what a comparison cannot show: that answers stay as they were at
 * loading, that many keys are all found, and that a missing file counts as empty while an
 * unreadable one is an error with a reason.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "settings/IniReader.h"
#include "settings/SettingsFile.h"

namespace skelvane {
namespace {

using skelvane::testing::CrLf;
using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;

// Changes ASCII letters only, whatever the locale, so a byte such as \xE9 in a name stays as the
// file has it.
std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The sections and keys to look up in a file: fixed ones, and every name the file itself spells
// (raw, so with its blanks, and in lower case).
void NamesIn(const std::string& bytes, std::vector<std::string>* sections,
             std::vector<std::string>* keys) {
  *sections = {"", "  ", "Settings", " settings ", "Header0", "A", "Missing"};
  *keys = {"", " ", "K", "L0", "L1", "Rotation", "Missing"};
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // Steps over one line-end character, so CR LF yields an extra empty line here; it adds no
    // name, having neither a bracket nor a sign.
    start = end + 1;
    if (!line.empty() && line[0] == '[') {
      // The name ends at the first "]": "[Settings]x]" gives "Settings". Without one, find returns
      // npos and substr takes the rest, so "[A" gives "A", a name worth asking for although its
      // header is malformed.
      std::string name = line.substr(1, line.find(']') - 1);
      sections->push_back(name);
      sections->push_back(LowerCase(name));
    }
    // Header lines come through here too: "[A=B]" adds the key "[A", which checks that a header is
    // not taken for a key line.
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      keys->push_back(line.substr(0, equals));
      keys->push_back(LowerCase(line.substr(0, equals)));
    }
  }
}

// Asks for every listed section with every listed key, so most pairs also test that a name from
// one section is not found in another. A rule changed in only one of the two readers fails here;
// one changed alike in both does not.
TEST(ReadSetting, AgreesWithReadIniString) {
  // Stands as a value, a section name and a key in the "long lines" row, so a length limit in any
  // of these places would show.
  const std::string long_value(300, 'v');
  struct Row {
    std::string name;
    std::string bytes;
  };
  const Row rows[] = {
      {"indented headers",
       CrLf({" [Settings]", "K=indented", "[Settings]", "K=1", "  [A]", "L0=still settings"})},
      {"header with a note",
       CrLf({"[Settings] ; note", "K=1", "[Settings]x]", "K=2", "[A", "L0=3", "[A] x", "L1=4"})},
      {"blanks in values", CrLf({"[Settings]", "Rotation = R90 ", "  Dest Path  = C:\\X ",
                                 "OutputExt=", "K= ", "L0=\t"})},
      {"equals signs", CrLf({"[Header0]", "L0=GRID MM;", "L1==x", "L2==", "==", "=", "=v",
                             " = blank key", "[A=B]", "K=in A=B"})},
      {"keys before the first header", CrLf({"K=top", "L0=loose", "[Settings]", "K=inside"})},
      {"a section twice", CrLf({"[A]", "K=first", "[B]", "K=b", "L1=only b", "[a]", "K=second",
                                "L0=only second", "[A]", "[A]", "L1=third"})},
      {"a section twice in a row", CrLf({"[A]", "[A]", "K=after both"})},
      {"empty section names", CrLf({"[]", "K=empty name", "[  ]", "L0=x", "[ ]x]", "K=later",
                                    "[Settings]", "K=settings"})},
      {"repeated keys", CrLf({"[Settings]", "Mixed=Value Keeps Case", "MIXED=second",
                              " mixed =third", "[Other]", "Mixed=other"})},
      {"names with blanks and odd bytes",
       CrLf({"[ Spaced Name ]  ", "K=1", "[Trail]\t", "K=2", "\tK=tab", "[Caf\xE9]",
             "Caf\xE9=accent", std::string("[N\0L]", 5), std::string("K\0=nul", 6)})},
      {"lines without equals", CrLf({"[Settings]", "no equals", "", "   ", "K=1"})},
      {"long lines", CrLf({"[Header0]", "L0=" + long_value, "L1=short", "L2=" + long_value + "=x",
                           "[" + long_value + "]", "L3=in Header0", long_value + "=v"})},
      {"LF ends", "[Settings]\nK=lf\n[A]\nL0=a\n"},
      {"CR ends", "[Settings]\rK=cr\r[A]\rL0=a\r"},
      {"mixed ends and no last end", "K=top\r\r\n[Settings]\n\rK=x\r\nL0=last"},
      {"empty file", ""},
      {"only line ends", "\r\n\n\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string file = dir.File("SKELVANE.INI");
    WriteFile(file, row.bytes);
    SettingsFile settings;
    std::string reason;
    ASSERT_TRUE(LoadSettings(file, &settings, &reason)) << reason;
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    NamesIn(row.bytes, &sections, &keys);
    for (const std::string& section : sections) {
      for (const std::string& key : keys) {
        EXPECT_EQ(ReadSetting(settings, section, key).str(),
                  ReadIniString(file, section, key).str())
            << "[" << section << "] " << key;
      }
    }
  }
}

TEST(ReadSetting, AnswersFromTheFileAsItWasRead) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.INI");
  WriteFile(file, CrLf({"[Settings]", "PosIncX=100", "[Header0]", "L0=GRID MM;"}));
  SettingsFile settings;
  std::string reason;
  ASSERT_TRUE(LoadSettings(file, &settings, &reason));
  // The new text changes PosIncX and drops Header0, so a look-up that went back to the file would
  // give "250" below, or nothing for L0.
  WriteFile(file, CrLf({"[Settings]", "PosIncX=250"}));
  EXPECT_EQ(ReadSetting(settings, "Settings", "PosIncX").str(), "100");
  std::filesystem::remove(file);
  EXPECT_EQ(ReadSetting(settings, "Header0", "L0").str(), "GRID MM;");
}

TEST(LoadSettings, ReadsTwentyThousandTemplateLines) {
  constexpr int kLines = 20000;
  std::string bytes = "[Settings]\r\nOutputExt=SCR\r\n[Header0]\r\n";
  for (int n = 0; n < kLines; ++n)
    bytes += "L" + std::to_string(n) + "=LINE " + std::to_string(n) + "\r\n";
  bytes += "[Footer1]\r\nL0=END\r\n";
  TempDir dir;
  const std::string file = dir.File("SKELVANE.INI");
  WriteFile(file, bytes);
  SettingsFile settings;
  std::string reason;
  ASSERT_TRUE(LoadSettings(file, &settings, &reason));
  for (int n = 0; n < kLines; ++n) {
    std::string key = "L" + std::to_string(n);
    // ASSERT rather than EXPECT, so that a broken index reports its first wrong key and not
    // thousands.
    ASSERT_EQ(ReadSetting(settings, "Header0", key).str(), "LINE " + std::to_string(n)) << key;
  }
  // Keys run from L0 to L19999, so this is the first one past the end.
  EXPECT_EQ(ReadSetting(settings, "Header0", "L20000").str(), "");
  EXPECT_EQ(ReadSetting(settings, "Footer1", "L0").str(), "END");
  // Without a section the whole file counts, and its first L0 is the one in Header0, not the "END"
  // of Footer1.
  EXPECT_EQ(ReadSetting(settings, "", "L0").str(), "LINE 0");
  EXPECT_EQ(ReadSetting(settings, "Settings", "OutputExt").str(), "SCR");
}

TEST(LoadSettings, MissingFileGivesNoSettings) {
  TempDir dir;
  // A regular file used as a folder in the last path below: the system reports that differently
  // from a missing name, yet it must also count as missing.
  WriteFile(dir.File("plain"), "K=v\r\n");
  const std::string cases[] = {"", dir.File("missing.ini"), dir.File("missing/SKELVANE.INI"),
                               dir.File("plain/SKELVANE.INI")};
  for (const std::string& path : cases) {
    SettingsFile settings;
    // Left in on purpose: the look-up after loading finds this value unless LoadSettings empties
    // the index even when there is nothing to read.
    settings.whole_file.emplace("K", "left over");
    std::string reason = "left over";
    EXPECT_TRUE(LoadSettings(path, &settings, &reason)) << path;
    EXPECT_EQ(reason, "") << path;
    EXPECT_EQ(ReadSetting(settings, "", "K").str(), "") << path;
  }
}

TEST(LoadSettings, FileThatCannotBeReadIsToldFromAMissingOne) {
  TempDir dir;
  struct Row {
    std::string path;
    std::string reason;
  };
  std::vector<Row> rows = {{dir.Path(), "Is a directory"}};
#ifndef _WIN32
  // Nothing ever writes to this pipe, so an open that waited for a writer would hang the test
  // instead of failing it.
  const std::string fifo = dir.File("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  rows.push_back({fifo, "Not a regular file"});
  const std::string locked = dir.File("locked.ini");
  WriteFile(locked, "[Settings]\r\nK=v\r\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Permissions do not stop a privileged user such as root, so the row is added only when the file
  // really cannot be opened.
  if (!std::ifstream(locked)) rows.push_back({locked, "Permission denied"});
#endif
  for (const Row& row : rows) {
    SettingsFile settings;
    settings.whole_file.emplace("K", "left over");
    std::string reason;
    EXPECT_FALSE(LoadSettings(row.path, &settings, &reason)) << row.path;
    EXPECT_EQ(reason, row.reason) << row.path;
    // A failed load must not leave old settings behind for a caller to go on with.
    EXPECT_EQ(ReadSetting(settings, "", "K").str(), "") << row.path;
  }
}

}  // namespace
}  // namespace skelvane
