// The catalogue of the user's libraries: the setting's places, folders and text files, and the
// places that cannot be read.

#include "conversion/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace skelvane::testing {
namespace {

// These tests pin how the Libraries setting becomes a catalogue, from the outside in. The setting
// is first split into places, then a single text line is parsed on its own, and then a temporary
// home with a folder, a text file and a missing file is read as a whole. The last test fixes the
// wording shown for a library the catalogue lacks.
TEST(LibrariesPlaces, SplitAtSemicolonsTrimmedAndTakenFromTheHome) {
#ifdef _WIN32  // an absolute path has its drive there
  EXPECT_EQ(LibrariesPlaces(" libs ; C:\\eagle\\lbr;;cat.txt ", "C:\\ann\\"),
            (std::vector<std::string>{"C:\\ann\\libs", "C:\\eagle\\lbr", "C:\\ann\\cat.txt"}));
#else
  EXPECT_EQ(LibrariesPlaces(" libs ; /opt/eagle/lbr;;cat.txt ", "/home/ann/"),
            (std::vector<std::string>{"/home/ann/libs", "/opt/eagle/lbr", "/home/ann/cat.txt"}));
#endif
  EXPECT_TRUE(LibrariesPlaces(" ; ", "/home/ann/").empty());
}

TEST(ParseCatalogueLine, ALibraryAloneOrWithAPackageAfterATab) {
  // For a row with taken false the two expected texts are never compared. With long_names false a
  // library is cut to eight characters, so "capacitors" gives CAPACITO.
  struct Row {
    std::string line;
    bool long_names;
    bool taken;
    std::string library, package;
  } rows[] = {
      {"rcl\tr0805", false, true, "RCL", "R0805"},
      {"  RCL  ", false, true, "RCL", ""},
      {"RCL\t R0805 \textra", false, true, "RCL", "R0805"},
      {"capacitors\tC0402", false, true, "CAPACITO", "C0402"},  // cut as an answer is
      {"capacitors\tC0402", true, true, "CAPACITORS", "C0402"},
      {"", false, false, "", ""},
      {" \tR0805", false, false, "", ""},  // no library
      {"R\x01L\tR0805", false, false, "", ""},  // a prompt would refuse it
  };
  for (const Row& row : rows) {
    ShortText library, package;
    ASSERT_EQ(ParseCatalogueLine(row.line, row.long_names, &library, &package), row.taken)
        << row.line;
    if (!row.taken) continue;
    EXPECT_EQ(library.str(), row.library) << row.line;
    EXPECT_EQ(package.str(), row.package) << row.line;
  }
}

TEST(ReadCatalogue, FoldersByBaseNameFilesByLineAndUnreadablePlacesNoted) {
  TempDir home;
  // The subfolder must give no library: SUB is absent from the names expected below.
  std::filesystem::create_directories(home.File("lbr/sub"));
  WriteFile(home.File("lbr/rcl.lbr"), "");
  WriteFile(home.File("lbr/LED.LBR"), "");
  WriteFile(home.File("lbr/.hidden"), "");
  // The repeated RCL line must not list RCL twice under R0805, and the blank line must add
  // nothing.
  WriteFile(home.File("list.txt"), CrLf({"RCL\tR0805", "RESC\tR0805", "RCL\tR0805", "", "TTL"}));
  Catalogue catalogue;
  std::vector<CatalogueProblem> problems;
  ReadCatalogue("lbr;list.txt;missing.txt", home.Path(), false, &catalogue, &problems);
  EXPECT_TRUE(catalogue.set);
  // An unordered set has no fixed order, so the names are copied and sorted before comparing.
  std::vector<std::string> libraries(catalogue.libraries.begin(), catalogue.libraries.end());
  std::sort(libraries.begin(), libraries.end());
  EXPECT_EQ(libraries, (std::vector<std::string>{"LED", "RCL", "RESC", "TTL"}));
  // Not sorted here, because the order first read is part of what is tested.
  EXPECT_EQ(catalogue.LibrariesOf("R0805"), (std::vector<std::string>{"RCL", "RESC"}));
  EXPECT_TRUE(catalogue.LibrariesOf("R0603").empty());
  // Stops the test on a wrong count, since problems[0] is read next.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, home.File("missing.txt"));
  EXPECT_EQ(problems[0].reason, "No such file or directory");
}

TEST(NotInCatalogue, TheNoteAndItsQuestion) {
  EXPECT_EQ(NotInCatalogueNote("CPNN"), "CPNN is not one of your libraries");
  EXPECT_EQ(NotInCatalogueQuestion("CPNN"), "CPNN is not one of your libraries: use it anyway?");
}

}  // namespace
}  // namespace skelvane::testing
