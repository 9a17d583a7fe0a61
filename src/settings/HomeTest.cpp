/*
 * Checks the choice of the home folder and its preparation, using real temporary folders. The
 * choice gets its environment as a plain value, so the rows do not depend on the variables of the
 * machine that runs them. The preparation tests compare the returned line with what is left on
 * disk, since PrepareHome has no other way to tell of a failure.
 */
#include "settings/Home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

#include "TestSupport.h"

namespace skelvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each row is one call of the four-argument ResolveHome. The folder exe stays empty and portable
// holds one companion file, so the two tell the portable step from those after it.
TEST(ResolveHome, ChoosesInOrder) {
  TempDir exe;
  TempDir portable;
  WriteFile(portable.File("skelvane.ldf"), "");  // a database in any case makes a portable copy
  struct Row {
    const char* name;
    std::string option;
    std::string exe_dir;
    HomeEnvironment env;
    std::string dir;
    HomeSource source;
  };
#ifdef _WIN32
  // "A" has no drive and is relative, so the profile folder takes over from it.
  const Row rows[] = {
      {"option wins", "cfg", portable.Path(), {"C:\\A", "C:\\U"}, "cfg\\", HomeSource::kOption},
      {"option keeps its separator", "C:/a/b/", exe.Path(), {}, "C:/a/b/", HomeSource::kOption},
      {"portable copy", "", portable.Path(), {"C:\\A", "C:\\U"}, portable.Path(),
       HomeSource::kPortable},
      {"app data", "", exe.Path(), {"C:\\A", "C:\\U"}, "C:\\A\\Skelvane\\",
       HomeSource::kPerUser},
      {"app data with separator", "", exe.Path(), {"C:\\A\\", ""}, "C:\\A\\Skelvane\\",
       HomeSource::kPerUser},
      {"relative app data is ignored", "", exe.Path(), {"A", "C:\\U"},
       "C:\\U\\AppData\\Roaming\\Skelvane\\", HomeSource::kPerUser},
      {"no home at all", "", exe.Path(), {"", ""}, exe.Path(), HomeSource::kPortable},
  };
#else
  // "/xdg" and "/xdg/" must give the same folder, with no doubled slash. The relative "xdg" falls
  // through to "/home/u/.config/skelvane/", and with both texts empty the executable's folder is
  // returned as portable although it holds nothing.
  const Row rows[] = {
      {"option wins", "cfg", portable.Path(), {"/xdg", "/home/u"}, "cfg/", HomeSource::kOption},
      {"option keeps its separator", "/a/b/", exe.Path(), {}, "/a/b/", HomeSource::kOption},
      {"portable copy", "", portable.Path(), {"/xdg", "/home/u"}, portable.Path(),
       HomeSource::kPortable},
      {"xdg", "", exe.Path(), {"/xdg", "/home/u"}, "/xdg/skelvane/", HomeSource::kPerUser},
      {"xdg with separator", "", exe.Path(), {"/xdg/", "/home/u"}, "/xdg/skelvane/",
       HomeSource::kPerUser},
      {"relative xdg is ignored", "", exe.Path(), {"xdg", "/home/u"}, "/home/u/.config/skelvane/",
       HomeSource::kPerUser},
      {"xdg unset", "", exe.Path(), {"", "/home/u"}, "/home/u/.config/skelvane/",
       HomeSource::kPerUser},
      {"no home at all", "", exe.Path(), {"", ""}, exe.Path(), HomeSource::kPortable},
  };
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HomeChoice choice = ResolveHome(row.option, row.exe_dir, "SKELVANE", row.env);
    EXPECT_EQ(choice.dir, row.dir);
    EXPECT_EQ(choice.source, row.source);
  }
}

// A fresh folder for each name keeps one file from standing in for the next. The per-user values
// are set, so a name that went unnoticed would give kPerUser.
TEST(ResolveHome, EachCompanionFileMakesAPortableCopy) {
  for (const char* name : {"SKELVANE.INI", "skelvane.ini", "SKELVANE.ldf", "SKELVANE.PDF"}) {
    SCOPED_TRACE(name);
    TempDir exe;
    WriteFile(exe.File(name), "");
    EXPECT_EQ(ResolveHome("", exe.Path(), "SKELVANE", {"/xdg", "/home/u"}).source,
              HomeSource::kPortable);
  }
}

// The system-wide default lies in the first of $XDG_CONFIG_DIRS, and only an absolute one counts.
TEST(FirstConfigDir, IsTheFirstAbsoluteFolderOrTheDefault) {
  // The last two rows give the empty text even though an absolute folder follows, since later
  // entries are not tried.
  const std::pair<const char*, const char*> rows[] = {
      {"", "/etc/xdg/"},
      {"/opt/xdg:/etc/xdg", "/opt/xdg/"},
      {"/site/", "/site/"},
      {"relative:/etc/xdg", ""},
      {":/etc/xdg", ""},
  };
  for (const auto& [dirs, want] : rows) EXPECT_EQ(FirstConfigDir(dirs), want) << dirs;
}

TEST(PrepareHome, FirstRunCreatesThePrivateFolderAndCopiesTheDefault) {
  TempDir root;
  WriteFile(root.File("default.ini"), "[Settings]\r\nPosIncX=100\r\n");
  // Neither config nor skelvane exists yet, so the parent has to be created too; the loop below
  // checks the mode of both.
  HomeChoice home{root.Path() + "config/skelvane/", HomeSource::kPerUser};
  std::string note = PrepareHome(home, "SKELVANE", root.File("default.ini"));
  EXPECT_EQ(note, "settings from " + home.dir + "SKELVANE.INI, a copy of " +
                      root.File("default.ini") + " made now");
  EXPECT_EQ(ReadFile(home.dir + "SKELVANE.INI"), "[Settings]\r\nPosIncX=100\r\n");
  for (const std::string& dir : {root.Path() + "config", home.dir}) {
#ifdef _WIN32
    break;  // a folder's security is the user's profile's: there are no mode bits to check
#endif
    struct stat info;
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits, so 0700
    // must match exactly.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << dir;
  }
  // The second run finds the copy and leaves it alone.
  WriteFile(home.dir + "SKELVANE.INI", "changed");
  EXPECT_EQ(PrepareHome(home, "SKELVANE", root.File("default.ini")),
            "settings from " + home.dir + "SKELVANE.INI");
  EXPECT_EQ(ReadFile(home.dir + "SKELVANE.INI"), "changed");
}

TEST(PrepareHome, OtherHomesAreLeftAsTheyAre) {
  TempDir root;
  WriteFile(root.File("default.ini"), "[Settings]\r\n");
  // The lower-case file must be found for SKELVANE.INI, and the note gives its name as spelled
  // here.
  WriteFile(root.File("skelvane.ini"), "");
  EXPECT_EQ(PrepareHome({root.Path(), HomeSource::kPortable}, "SKELVANE", root.File("default.ini")),
            "settings from " + root.File("skelvane.ini"));
  HomeChoice option{root.Path() + "missing/", HomeSource::kOption};
  EXPECT_EQ(PrepareHome(option, "SKELVANE", root.File("default.ini")),
            "no settings file at " + option.dir +
                "SKELVANE.INI: every part is placed at (0 0), with no header or footer");
  EXPECT_FALSE(std::filesystem::exists(option.dir));
}

TEST(PrepareHome, ProblemsAreSaidAndTheRunGoesOn) {
  TempDir root;
  // A regular file where a parent folder is needed makes the creation fail.
  WriteFile(root.File("file"), "");
  HomeChoice blocked{root.Path() + "file/skelvane/", HomeSource::kPerUser};
  std::string note = PrepareHome(blocked, "SKELVANE", "");
  // rfind with position 0 tests for a prefix; the system's reason that follows is left open.
  EXPECT_EQ(note.rfind("cannot create " + blocked.dir + ": ", 0), 0u) << note;

  HomeChoice home{root.Path() + "skelvane/", HomeSource::kPerUser};
  EXPECT_EQ(PrepareHome(home, "SKELVANE", root.File("none.ini")),
            "no settings file at " + home.dir +
                "SKELVANE.INI: every part is placed at (0 0), with no header or footer (and none "
                "installed at " + root.File("none.ini") + ")");
  // The folder is made before the default is looked for, so it remains though nothing was copied.
  EXPECT_TRUE(std::filesystem::is_directory(home.dir));
}

}  // namespace
}  // namespace skelvane
