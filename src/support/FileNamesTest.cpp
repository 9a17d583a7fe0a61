/*
 * Checks the path-text functions against tables of inputs and expected results, one table per
 * test, with no file touched. The checks are EXPECTs that name the failing row, so the rows after
 * it still run. Rows mix both separators because either one divides directories on both platforms;
 * the test of letter case and UTF-8 is left out on Windows, whose names are not UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/FileNames.h"

namespace skelvane {
namespace {

TEST(SplitFileName, SplitsDirectoryNameAndExtension) {
  struct Row {
    std::string path;
    std::string directory;
    std::string name;
    std::string extension;
  };
  // Three characters, 70 D's and a backslash make 74, over the limit of 67. The expected directory
  // therefore ends in the 64th D, without a separator, while the name behind it is still found.
  const std::string long_dir = "C:\\" + std::string(70, 'D') + "\\";
  const Row rows[] = {
      {"C:\\CAD\\NETS\\MAINBOARD.NET", "C:\\CAD\\NETS\\", "MAINBOAR", ".NET"},
      {"A.B.C", "", "A", ".B.C"},
      {"BOARD.NET", "", "BOARD", ".NET"},
      {"NOEXT", "", "NOEXT", ""},
      {"", "", "", ""},
      {"C:FILE.NET", "C:", "FILE", ".NET"},
      {"C:", "C:", "", ""},
      {"A:B:C.D", "A:B:", "C", ".D"},
      {"C:\\A:B\\F", "C:\\A:B\\", "F", ""},  // the last separator wins over a later colon
      {"C:\\DIR.X\\FILE", "C:\\DIR.X\\", "FILE", ""},
      {"C:\\OUT\\", "C:\\OUT\\", "", ""},
      {"BOARD.TEXT", "", "BOARD", ".TEX"},
      {".hidden", "", "", ".hid"},
      {"/home/user/board.net", "/home/user/", "board", ".net"},
      {"/home/user.d/longboardname", "/home/user.d/", "longboar", ""},
      {"/", "/", "", ""},
      {"x/y\\z.txt", "x/y\\", "z", ".txt"},
      {"x\\y/z.txt", "x\\y/", "z", ".txt"},
      {long_dir + "F.NET", long_dir.substr(0, 67), "F", ".NET"},
  };
  for (const Row& row : rows) {
    // Three checks share a row, and their own messages show only the part compared; the trace adds
    // the path.
    SCOPED_TRACE("path: " + row.path);
    FileNameParts parts = SplitFileName(row.path);
    EXPECT_EQ(parts.directory.str(), row.directory);
    EXPECT_EQ(parts.name.str(), row.name);
    EXPECT_EQ(parts.extension.str(), row.extension);
  }
}

TEST(ExtractBaseName, GivesNameWithoutDirectoryOrExtension) {
  struct Row {
    std::string path;
    std::string expected;
  };
  // The cut to 8 applies to what stands before the first dot: "skelvane-gui" loses "-gui", while
  // "net.list.txt" ends after three characters.
  const Row rows[] = {
      {"D:\\LONGFILENAME.NET", "LONGFILE"},
      {"C:\\CAD\\NETS\\MAINBOARD.NET", "MAINBOAR"},
      {"/usr/local/bin/skelvane", "skelvane"},
      {"/opt/skelvane-gui", "skelvane"},
      {"./board.d/net.list.txt", "net"},
      {"board", "board"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ExtractBaseName(row.path).str(), row.expected) << row.path;
}

TEST(AddBackslash, AppendsPlatformSeparatorUnlessOneEnds) {
  // Taken from the platform, so that the same rows hold on Windows and POSIX.
  const std::string sep(1, PlatformSeparator());
  const std::string long_path = "/" + std::string(300, 'p');
  struct Row {
    std::string s;
    std::string expected;
  };
  const Row rows[] = {
      {"C:\\OUT", "C:\\OUT" + sep},
      {"C:\\OUT\\", "C:\\OUT\\"},
      {"/tmp/out", "/tmp/out" + sep},
      {"/tmp/out/", "/tmp/out/"},
      {"/", "/"},
      {"", sep},
      {long_path, long_path + sep},  // paths are never cut
  };
  for (const Row& row : rows) EXPECT_EQ(AddBackslash(row.s), row.expected) << row.s;
}

TEST(DirectoryOf, KeepsWholeDirectoryWithSeparator) {
  // 302 characters, well past the 67 that SplitFileName keeps, so a cut made here by mistake would
  // fail the last row.
  const std::string long_dir = "/" + std::string(300, 'd') + "/";
  struct Row {
    std::string path;
    std::string expected;
  };
  const Row rows[] = {
      {"/usr/local/bin/skelvane", "/usr/local/bin/"},
      {"C:\\CAD\\SKELVANE.EXE", "C:\\CAD\\"},
      {"a/b\\c", "a/b\\"},
      {"skelvane", ""},
      {"/skelvane", "/"},
      {long_dir + "f", long_dir},
  };
  for (const Row& row : rows) EXPECT_EQ(DirectoryOf(row.path), row.expected) << row.path;
}

#ifndef _WIN32
// A file name here is UTF-8: only its ASCII letters change case, and a cut to a column never
// leaves half a character.
TEST(UpperCaseFileName, ChangesAsciiLettersOnlyAndCutsWholeCharacters) {
  struct Row {
    std::string name;
    std::string upper;
    std::string whole;  // WholeCharacters(name)
  };
  const Row rows[] = {
      {"board.scr", "BOARD.SCR", "board.scr"},
      {"Über", "ÜBER", "Über"},
      {"日本", "日本", "日本"},
      {"日本\xE8\xAA", "日本\xE8\xAA", "日本"},      // a three-byte sequence cut after two
      {"ab\xC3", "AB\xC3", "ab"},                       // a lead byte alone
      {"\xF0\x9F\x98", "\xF0\x9F\x98", ""},           // four bytes cut after three
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"x\x80", "X\x80", "x\x80"},                    // no sequence: left as it is
  };
  for (const Row& row : rows) {
    EXPECT_EQ(UpperCaseFileName(row.name), row.upper) << row.name;
    // Checked on the original bytes, not the upper-cased ones. An incomplete sequence at the end
    // is dropped, but the stray 0x80 after "x" stays, since no lead byte starts a sequence there.
    EXPECT_EQ(WholeCharacters(row.name), row.whole) << row.name;
  }
}
#endif

}  // namespace
}  // namespace skelvane
