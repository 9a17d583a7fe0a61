// The lint of the databases: a table of bad lines for each file, what each is found for, what
// the repair leaves, and the command that lists the findings of a home.

#include "conversion/DatabaseLint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LintMode.h"
#include "TestSupport.h"
#include "conversion/Catalogue.h"
#include "conversion/ConversionFixture.h"

namespace skelvane::testing {
namespace {

// The lines as the window's repair leaves them: each found line dropped, or replaced by its
// rewrite when it has one; a line whose library the catalogue lacks is kept.
std::vector<std::string> RepairLines(const std::vector<std::string>& lines,
                                     const std::vector<LintFinding>& findings) {
  // The repaired lines go into a new vector, because the findings number the lines as they stood;
  // erasing in place would shift the lines behind each one dropped.
  std::vector<std::string> repaired;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LintFinding* found = nullptr;
    for (const LintFinding& finding : findings) {
      // Finding lines are 1-based and i is 0-based, hence i + 1.
      if (static_cast<std::size_t>(finding.line) == i + 1 &&
          finding.kind != LintKind::kNotInCatalogue) {
        found = &finding;
      }
    }
    if (found == nullptr) {
      repaired.push_back(lines[i]);
    } else if (!found->rewrite.empty()) {
      repaired.push_back(found->rewrite);
    }
  }
  return repaired;
}

// The parts of a finding that differ from line to line. The file is the same for a whole list and
// is passed once; a rewrite is checked through what RepairLines returns.
struct Expected {
  std::int32_t line;
  std::string reason;
  LintKind kind;
};

void ExpectFindings(const std::vector<LintFinding>& found, const std::vector<Expected>& expected,
                    const std::string& file) {
  // Stops here when the counts differ, since the loop indexes both lists by the same i. ASSERT_EQ
  // leaves only this function: the calling test goes on.
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Adds the reason to a failure's message, which shows which finding of the list went wrong.
    SCOPED_TRACE(found[i].reason);
    EXPECT_EQ(found[i].file, file);
    EXPECT_EQ(found[i].line, expected[i].line);
    EXPECT_EQ(found[i].reason, expected[i].reason);
    EXPECT_EQ(found[i].kind, expected[i].kind);
  }
}

const std::vector<std::string> kMapLines = {
    MapLine("DIP14", "TTL"),                 // 1
    "DIP8",                                  // 2 too short
    "",                                      // 3 blank
    MapLine("dip14", "CMOS"),                // 4 hidden by 1
    MapLine("SO8", "LIN\x07"),               // 5 control byte
    MapLine("SOT23", "TRANSISTORS"),         // 6 library cut to 8
    "\tCONN_HEADER_2X20_PITCH_254\tCONN",    // 7 a long line: fine
    "\tCONN_HEADER_2X20_PITCH_254\tOTHER",   // 8 hidden by 7
    MapLine("0805", "RESC"),                 // 9
};

TEST(LintLibraryMap, FindsIgnoredHiddenCutAndControlLines) {
  std::vector<LintFinding> found = LintLibraryMap("M", kMapLines, false);
  ExpectFindings(found,
                 {
                     {2, "no library after column 20: ignored", LintKind::kIgnored},
                     {3, "blank line: ignored", LintKind::kIgnored},
                     {4, "package DIP14 already mapped on line 1: hidden", LintKind::kHidden},
                     {5, "control byte 0x07 in the line", LintKind::kControlByte},
                     {6, "text after column 28 is not read: library read as 'TRANSIST'",
                      LintKind::kCut},
                     {8, "package CONN_HEADER_2X20_PITCH_254 already mapped on line 7: hidden",
                      LintKind::kHidden},
                 },
                 "M");
  // Of the nine lines, 2, 3, 4, 5 and 8 are dropped and 6 is replaced by its rewrite, which leaves
  // four.
  EXPECT_EQ(RepairLines(kMapLines, found),
            (std::vector<std::string>{kMapLines[0], MapLine("SOT23", "TRANSIST"), kMapLines[6],
                                      kMapLines[8]}));
  // Under LongNames the whole library is read: nothing is cut.
  EXPECT_EQ(LintLibraryMap("M", {kMapLines[5]}, true).size(), 0u);
  // One repair must be enough: linting its result finds nothing more.
  EXPECT_TRUE(LintLibraryMap("M", RepairLines(kMapLines, found), false).empty());
}

// 33 characters and the 7 of "~SOIC16" make 40. The key needs its ~, or the lines would be
// reported for the missing ~ before the test for a full key is reached.
const std::string kKey40 = std::string(33, 'K') + "~SOIC16";  // fills the 40 columns
const std::vector<std::string> kPinLines = {
    PinDefinitionLine("74LS74~DIP14", "CLK", "3"),     // 1
    PinDefinitionLine("74LS74~DIP14", "CLR", "     1"), // 2 blank number columns
    PinDefinitionLine("74LS74~DIP14", "CLR", "1"),     // 3 answers (2 does not)
    PinDefinitionLine("74LS74~DIP14", "clk", "4"),     // 4 hidden by 1
    PinDefinitionLine("74LS74", "D", "2"),             // 5 no ~
    PinDefinitionLine(kKey40, "A", "7"),               // 6 cut key, stored again
    PinDefinitionLine(kKey40, "A", "7"),               // 7 the same
    PinDefinitionLine(kKey40, "B", "8"),               // 8 fills 40 once: may be whole
    "74LS74~DIP14                            Q",       // 9 too short
    PinDefinitionLine("74LS74~DIP14", "Q", "5X"),      // 10 no integer
    PinDefinitionLine("74LS74~DIP14", "QN", "123456"), // 11 number cut to 5
    PinDefinitionLine("74LS74~DIP14", "P\x1b", "9"),   // 12 control byte
    "\tHEADER~CONN_HEADER_2X20_PITCH_254\tVCC\t1",     // 13 a long line: fine
    "\t74LS74~DIP14\tCLK\t9",                          // 14 hidden by 1
};

TEST(LintPinDefinitions, FindsEveryLineThatCanNeverHelp) {
  std::vector<LintFinding> found = LintPinDefinitions("P", kPinLines, false);
  const std::string cut = "key fills its 40 columns and its pin was stored again: cut, never matches";
  ExpectFindings(
      found,
      {
          {2, "pin number columns 57-61 blank: never answers", LintKind::kNoAnswer},
          {4, "pin CLK of 74LS74~DIP14 already defined on line 1: hidden", LintKind::kHidden},
          {5, "key holds no ~: matches no component", LintKind::kNeverMatches},
          {6, cut, LintKind::kNeverMatches},
          {7, cut, LintKind::kNeverMatches},
          {9, "no pin number column (shorter than 57): ignored", LintKind::kIgnored},
          {10, "pin number 5X is no integer: read as 0", LintKind::kNoNumber},
          {11, "text after column 61 is not read: pin number read as 12345", LintKind::kCut},
          {12, "control byte 0x1B in the line", LintKind::kControlByte},
          {14, "pin CLK of 74LS74~DIP14 already defined on line 1: hidden", LintKind::kHidden},
      },
      "P");
  std::vector<std::string> repaired = RepairLines(kPinLines, found);
  EXPECT_EQ(repaired, (std::vector<std::string>{
                          kPinLines[0], kPinLines[2], kPinLines[7],
                          PinDefinitionLine("74LS74~DIP14", "QN", "12345"), kPinLines[12]}));
  EXPECT_TRUE(LintPinDefinitions("P", repaired, false).empty());
  // Under LongNames the number is read whole.
  EXPECT_TRUE(LintPinDefinitions("P", {kPinLines[10]}, true).empty());
}

using LintHomeTest = ConversionFixture;

// Runs the command on a home with one bad line in each database, then again after both were
// written anew with good lines. The status is 1 with findings and 0 without.
TEST_F(LintHomeTest, RunLintListsBothFilesAndChangesNothing) {
  EXPECT_EQ(RunLint(tmp.Path()), 0);  // no databases at all: clean
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL"), "DIP8"});
  // The six blanks cover the five number columns, so the 3 is never read as the number.
  WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "CLK", "      3")});
  const std::string map = LibraryMap();
  const std::string pins = PinDefinitions();

  ::testing::internal::CaptureStdout();
  int status = RunLint(tmp.Path());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // Each finding is printed as file, line and reason. The library map comes before the pin
  // definitions, as in the table of LintDatabases.
  EXPECT_EQ(out, tmp.File("SKELVANE.ldf") + ":2: no library after column 20: ignored\n" +
                     tmp.File("SKELVANE.pdf") + ":1: pin number columns 57-61 blank: never answers\n");
  EXPECT_EQ(LibraryMap(), map);
  EXPECT_EQ(PinDefinitions(), pins);

  WriteLibraryMap({MapLine("DIP14", "TTL")});
  WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "CLK", "3")});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunLint(tmp.Path()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace skelvane::testing

namespace skelvane::testing {
namespace {

// Runs the lint with a catalogue that holds only TTL and C, so that its findings must be merged
// with those of the lints in line order.
TEST_F(LintHomeTest, RulesThatAreNoRuleOrHiddenAndLibrariesTheCatalogueLacks) {
  WriteFile(tmp.File("libs.txt"), CrLf({"TTL", "C"}));
  WriteSettings({"Libraries=libs.txt"});
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("0805", "RESC"), "DIP8"});
  WriteFile(tmp.File("SKELVANE.rules"),
            CrLf({"# rules", "C0402*\tC", "C0603*", "c0402*\tCAPS", "R*\tRESC", "", "X*\t\x01"}));
  const std::string rules = ReadFile(tmp.File("SKELVANE.rules"));

  ::testing::internal::CaptureStdout();
  int status = RunLint(tmp.Path());
  std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, 1);
  const std::string map = tmp.File("SKELVANE.ldf");
  const std::string file = tmp.File("SKELVANE.rules");
  EXPECT_EQ(out, map + ":2: library not in the catalogue\n" + map +
                     ":3: no library after column 20: ignored\n" + file +
                     ":3: no TAB between pattern and library: no rule\n" + file +
                     ":4: pattern C0402* already on line 2: hidden\n" + file +
                     ":5: library not in the catalogue\n" + file +
                     ":7: the library holds a control character: no rule\n");
  EXPECT_EQ(ReadFile(tmp.File("SKELVANE.rules")), rules);
  // A repair keeps the lines whose library the catalogue lacks: they may be meant.
  std::vector<std::string> lines = {MapLine("0805", "RESC"), "DIP8"};
  std::vector<LintFinding> found = LintLibraryMap("M", lines, false);
  Catalogue catalogue;
  // Marked as set but given no libraries, this catalogue lacks RESC.
  catalogue.set = true;
  LintAgainstCatalogue(catalogue, "M", lines, true, false, &found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, LintKind::kNotInCatalogue);
  // The map line with RESC stays although it has a finding; DIP8 is dropped as ignored.
  EXPECT_EQ(RepairLines(lines, found), std::vector<std::string>{MapLine("0805", "RESC")});
}

}  // namespace
}  // namespace skelvane::testing
