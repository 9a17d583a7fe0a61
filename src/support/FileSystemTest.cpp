#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/AtomicFiles.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "support/FileNames.h"

#ifdef _WIN32
namespace skelvane::testing {
// In FileSystemWindowsTest.cpp, away from the names that windows.h takes.
void OpenToEveryone(const std::string& dir);
}  // namespace skelvane::testing
#endif

namespace skelvane {
namespace {

using skelvane::testing::TempDir;
using skelvane::testing::WriteFile;

TEST(FindCompanionFile, PrefersExactNameThenOneDifferingInCase) {
  struct Row {
    std::string name;
    std::vector<std::string> present;
    std::string expected;
  };
  const Row rows[] = {
      {"SKELVANE.INI", {"SKELVANE.INI", "skelvane.ini"}, "SKELVANE.INI"},
      {"SKELVANE.INI", {"skelvane.ini"}, "skelvane.ini"},
      {"SKELVANE.ldf", {"SKELVANE.LDF", "other.ldf"}, "SKELVANE.LDF"},
#ifndef _WIN32  // where names ignore case, the two are one file
      {"SKELVANE.pdf", {"skelvane.PDF", "Skelvane.pdf"}, "Skelvane.pdf"},  // first in byte order
#endif
      {"SKELVANE.INI", {}, "SKELVANE.INI"},
      {"SKELVANE.INI", {"SKELVANE.INI.bak", "KELVANE.INI"}, "SKELVANE.INI"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + " among " + std::to_string(row.present.size()) + " files");
    TempDir dir;
    for (const std::string& file : row.present) WriteFile(dir.File(file), "");
    EXPECT_EQ(FindCompanionFile(dir.Path(), row.name), dir.File(row.expected));
  }
  EXPECT_EQ(FindCompanionFile("/no/such/dir/", "SKELVANE.INI"), "/no/such/dir/SKELVANE.INI");
}

// Every call spells a name the same way: what the file layer writes, the folder lists, and the
// companion search and the reader find, byte for byte. On Windows the bytes are code page 1252,
// whose letters at 0x80 to 0x9F a plain Latin-1 reading would get wrong.
TEST(FileNames, AreSpelledAlikeByEveryCall) {
  TempDir dir;
  const std::string name = "\x80-\x8a\x9c\xdc.ini";  // euro sign, S and oe with marks, U umlaut
  std::string reason;
  ASSERT_TRUE(ReplaceFile(dir.File(name), "line\r\n", &reason)) << reason;
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    listed.push_back(PathText(entry.path().filename()));
  }
  EXPECT_EQ(listed, std::vector<std::string>{name});
  EXPECT_TRUE(IsRegularFile(dir.File(name)));
  EXPECT_EQ(FindCompanionFile(dir.Path(), name), dir.File(name));
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir.File(name)));
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "line");
}

#ifndef _WIN32
// Everyone may change the folder's names, as in a folder shared with the world.
void OpenToEveryone(const std::string& dir) {
  std::filesystem::permissions(dir, std::filesystem::perms::all);
}
#endif

// The questions a run asks before it follows a link in a home: whether a name is a link, how many
// names a file has, and whether others may change the names in a folder.
TEST(FileQueries, TellLinksAndFoldersOthersMayWrite) {
  TempDir dir;
  const std::string file = dir.File("a.txt");
  WriteFile(file, "a");
  EXPECT_EQ(HardLinkCount(file), 1);
  EXPECT_EQ(HardLinkCount(dir.File("none")), 0);
  std::error_code ec;
  std::filesystem::create_hard_link(file, dir.File("b.txt"), ec);
  if (!ec) {
    EXPECT_EQ(HardLinkCount(file), 2);
  }
  EXPECT_FALSE(IsSymbolicLink(file));
  std::filesystem::create_symlink(file, dir.File("link"), ec);
  if (!ec) {
    EXPECT_TRUE(IsSymbolicLink(dir.File("link")));
  }

  EXPECT_FALSE(OthersMayWrite(dir.Path()));
#ifdef _WIN32
  testing::OpenToEveryone(dir.Path());
#else
  OpenToEveryone(dir.Path());
#endif
  EXPECT_TRUE(OthersMayWrite(dir.Path()));
}

TEST(FileQueries, AnswerForExistingAndMissingFiles) {
  TempDir dir;
  const std::string file = dir.File("a.txt");
  WriteFile(file, "a");
  WriteFile(dir.File("b.txt"), "a");
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsRegularFile(dir.Path()));
  EXPECT_FALSE(IsRegularFile(dir.File("none")));
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.File("none")));

  const std::string exe = ExecutablePath();
  EXPECT_TRUE(IsRegularFile(exe)) << exe;
#ifdef _WIN32
  EXPECT_EQ(exe.substr(DirectoryOf(exe).size()), "skelvane_tests.exe");
#else
  EXPECT_EQ(exe.substr(DirectoryOf(exe).size()), "skelvane_tests");
#endif
}

TEST(FileIdentityOf, ChangesWithTheFile) {
  TempDir dir;
  const std::string path = dir.File("BOARD.NET");
  FileIdentity first;
  EXPECT_FALSE(FileIdentityOf(path, &first));
  WriteFile(path, "abc");
  ASSERT_TRUE(FileIdentityOf(path, &first));
  EXPECT_EQ(first.size, 3);
  FileIdentity again;
  ASSERT_TRUE(FileIdentityOf(path, &again));
  EXPECT_TRUE(first == again);

  // The same size, only the time of the change differs, by a nanosecond.
  const auto when = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(path, when + std::chrono::nanoseconds(1));
  FileIdentity touched;
  ASSERT_TRUE(FileIdentityOf(path, &touched));
  EXPECT_FALSE(touched == first);
  EXPECT_EQ(touched.inode, first.inode);

  WriteFile(path, "abcd");
  ASSERT_TRUE(FileIdentityOf(path, &again));
  EXPECT_EQ(again.size, 4);
}

#ifndef _WIN32
TEST(FollowLinks, LeadsToWhereTheLinksEnd) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteFile(dir.File("sub/real"), "");
  ASSERT_EQ(symlink("sub/real", dir.File("one").c_str()), 0);
  ASSERT_EQ(symlink("one", dir.File("two").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("sub/none").c_str(), dir.File("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
  EXPECT_EQ(FollowLinks(dir.File("two")), dir.File("sub/real"));
  EXPECT_EQ(FollowLinks(dir.File("dangling")), dir.File("sub/none"));
  EXPECT_EQ(FollowLinks(dir.File("loop")), dir.File("loop"));
  EXPECT_EQ(FollowLinks(dir.File("sub/real")), dir.File("sub/real"));
  EXPECT_EQ(FollowLinks(dir.File("missing")), dir.File("missing"));
}

TEST(MakeDirectory, MakesWhatIsMissingForItsOwnerAlone) {
  TempDir dir;
  std::string reason;
  const std::string home = dir.File("config/skelvane/");
  ASSERT_TRUE(MakeDirectory(home, &reason)) << reason;
  struct stat st;
  ASSERT_EQ(stat(home.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(stat(dir.File("config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(MakeDirectory(home, &reason)) << "there already";
  EXPECT_TRUE(MakeDirectory(dir.File("config/skelvane"), &reason));

  WriteFile(dir.File("file"), "");
  EXPECT_FALSE(MakeDirectory(dir.File("file"), &reason));
  EXPECT_EQ(reason, "File exists");
  EXPECT_FALSE(MakeDirectory(dir.File("file/sub"), &reason));
  EXPECT_EQ(reason, "Not a directory");
}

// Started with descriptors closed, the process has them all again, on the null device, and a
// file opened next gets a number of its own.
TEST(OpenClosedStandardStreams, OpensClosedOnesOnTheNullDevice) {
  for (int closed : {0b001, 0b010, 0b100, 0b111, 0b101}) {
    SCOPED_TRACE(closed);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int fd = 0; fd <= 2; ++fd) {
        if (closed & (1 << fd)) close(fd);
      }
      OpenClosedStandardStreams();
      struct stat null_device;
      if (stat("/dev/null", &null_device) != 0) _exit(10);
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st;
        if (fstat(fd, &st) != 0) _exit(11 + fd);
        if ((closed & (1 << fd)) && st.st_rdev != null_device.st_rdev) _exit(14 + fd);
      }
      int next = open("/dev/null", O_RDONLY);
      _exit(next > 2 ? 0 : 20);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}
#endif

}  // namespace
}  // namespace skelvane
