// The databases as tables: the rows read from a file, edits, new and dropped rows, the problem
// lines and their repair, and the bytes that Save writes.

#include "conversion/DatabaseTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/ConversionFixture.h"
#include "conversion/DatabaseLint.h"

namespace skelvane::testing {
namespace {

std::vector<std::string> Problems(const DatabaseTable& table) {
  std::vector<std::string> problems;
  for (const DatabaseRow& row : table.rows) problems.push_back(row.problem);
  return problems;
}

TEST(DatabaseTable, SaveKeepsUnchangedLinesAndWritesChangedOnesInColumns) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.ldf");
  // Lines a run reads but would write otherwise: indented, lower case, blanks at the end, an LF
  // end; the last line has no end at all.
  const std::string odd = "  dip14               ttl   ";
  WriteFile(file, odd + "\r\n" + MapLine("SO8", "LIN") + "\n" + MapLine("0805", "resc") + "\r\n" +
                      MapLine("SOT23", "TRANS"));
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0].fields, (std::vector<std::string>{"DIP14", "TTL"}));
  EXPECT_EQ(table.rows[2].fields, (std::vector<std::string>{"0805", "RESC"}));
  EXPECT_EQ(DatabaseCountNote(table, 4), "4 packages");

  // An edit back to what the line holds changes nothing; a real one rewrites the row.
  SetDatabaseField(&table, 0, kMapLibrary, "ttl");
  EXPECT_FALSE(table.rows[0].changed);
  SetDatabaseField(&table, 1, kMapLibrary, " linear_parts ");
  EXPECT_TRUE(table.rows[1].changed);
  EXPECT_EQ(table.rows[1].fields[kMapLibrary], "LINEAR_P");  // cut as a run stores it
  table.rows.erase(table.rows.begin() + 3);
  table.rows.push_back(NewDatabaseRow(table));
  SetDatabaseField(&table, 3, kMapPackage, "qfp44");
  SetDatabaseField(&table, 3, kMapLibrary, "cpu");
  LintDatabaseTable(&table);
  EXPECT_EQ(DatabaseProblemCount(table), 0u);

  std::string reason;
  ASSERT_TRUE(SaveDatabaseTable(&table, &reason)) << reason;
  EXPECT_EQ(ReadFile(file), CrLf({odd, MapLine("SO8", "LINEAR_P"), MapLine("0805", "resc"),
                                  MapLine("QFP44", "CPU")}));
  EXPECT_FALSE(table.rows[1].changed);
  EXPECT_EQ(table.rows[1].line, MapLine("SO8", "LINEAR_P"));
}

TEST(DatabaseTable, TheRulesForFamiliesAreASecondTableOfTwoColumns) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.rules");
  WriteFile(file, CrLf({"# passives", "c0402*\tc", "R0402*", "C0402*\tCAPS"}));
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kFamilyRules, file, false, &table));
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(std::string(DatabaseColumnTitle(DatabaseKind::kFamilyRules, kRulePattern)), "Pattern");
  EXPECT_EQ(table.rows[1].fields, (std::vector<std::string>{"C0402*", "C"}));
  EXPECT_EQ(Problems(table),
            (std::vector<std::string>{"", "", "no TAB between pattern and library: no rule",
                                      "pattern C0402* already on line 2: hidden"}));
  EXPECT_EQ(DatabaseCountNote(table, 4), "4 rule lines, 2 problem lines");

  SetDatabaseField(&table, 2, kRuleLibrary, "resistors");
  LintDatabaseTable(&table);
  EXPECT_EQ(RepairDatabaseTable(&table), 1u);  // the hidden rule goes; the mended one stays
  table.rows.push_back(NewDatabaseRow(table));
  SetDatabaseField(&table, 3, kRulePattern, "sot-23*");
  SetDatabaseField(&table, 3, kRuleLibrary, "trans");
  LintDatabaseTable(&table);
  EXPECT_EQ(DatabaseProblemCount(table), 0u);
  std::string reason;
  ASSERT_TRUE(SaveDatabaseTable(&table, &reason)) << reason;
  EXPECT_EQ(ReadFile(file),
            CrLf({"# passives", "c0402*\tc", "R0402*\tRESISTOR", "SOT-23*\tTRANS"}));
}

TEST(DatabaseTable, MarksAndRepairsTheLinesTheLintFinds) {
  const std::vector<std::string> lines = {
      MapLine("DIP14", "TTL"),  "DIP8",          "", MapLine("dip14", "CMOS"),
      MapLine("SOT23", "TRANSISTORS"), MapLine("0805", "RESC"),
  };
  TempDir dir;
  const std::string file = dir.File("SKELVANE.ldf");
  WriteFile(file, CrLf(lines));
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  const std::vector<LintFinding> findings = LintLibraryMap(file, lines, false);
  std::vector<std::string> expected(lines.size());
  for (const LintFinding& finding : findings) expected[finding.line - 1] = finding.reason;
  EXPECT_EQ(Problems(table), expected);
  // An ignored line still shows what it holds.
  EXPECT_EQ(table.rows[1].fields, (std::vector<std::string>{"DIP8", ""}));
  EXPECT_EQ(DatabaseCountNote(table, 2), "2 of 6 packages, 4 problem lines");

  EXPECT_EQ(RepairDatabaseTable(&table), 4u);
  EXPECT_EQ(DatabaseTableLines(table),
            (std::vector<std::string>{lines[0], MapLine("SOT23", "TRANSIST"), lines[5]}));
  EXPECT_EQ(DatabaseProblemCount(table), 0u);

  // Filling in the library of an ignored line mends it; emptying a field marks it.
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  SetDatabaseField(&table, 1, kMapLibrary, "lin");
  SetDatabaseField(&table, 5, kMapLibrary, "");
  LintDatabaseTable(&table);
  EXPECT_EQ(table.rows[1].problem, "");
  EXPECT_EQ(table.rows[5].problem, "no library after column 20: ignored");
}

TEST(DatabaseTable, PinDefinitionsSplitTheKeyAndHonourLongNames) {
  const std::string key45 = std::string(38, 'T') + "~SOIC16";
  TempDir dir;
  const std::string file = dir.File("SKELVANE.pdf");
  WriteFile(file, CrLf({PinDefinitionLine("74ls74~dip14", "clk", "3"),
                        PinDefinitionLine("74LS74~DIP14", "CLR", ""),
                        "\t" + key45 + "\tA\t7"}));
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kPinDefinitions, file, false, &table));
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0].fields, (std::vector<std::string>{"74LS74", "DIP14", "CLK", "3"}));
  EXPECT_EQ(table.rows[1].problem, "no pin number column (shorter than 57): ignored");
  EXPECT_EQ(table.rows[2].fields[kPinType], std::string(38, 'T'));
  EXPECT_EQ(DatabaseCountNote(table, 3), "3 pin definitions, 1 problem line");

  SetDatabaseField(&table, 1, kPinNumber, " 007 ");
  EXPECT_EQ(table.rows[1].fields[kPinNumber], "7");
  // A row read from a long line stays one; a new row whose key does not fit is cut without
  // LongNames, and marked, as it will never match.
  SetDatabaseField(&table, 2, kPinName, "b");
  table.rows.push_back(NewDatabaseRow(table));
  SetDatabaseField(&table, 3, kPinType, std::string(38, 'T'));
  SetDatabaseField(&table, 3, kPinPackage, "SOIC16");
  SetDatabaseField(&table, 3, kPinName, "C");
  SetDatabaseField(&table, 3, kPinNumber, "9");
  LintDatabaseTable(&table);
  EXPECT_EQ(Problems(table),
            (std::vector<std::string>{
                "", "", "", "key longer than 40 columns: cut when saved, never matches"}));
  EXPECT_EQ(DatabaseTableLines(table),
            (std::vector<std::string>{PinDefinitionLine("74ls74~dip14", "clk", "3"),
                                      PinDefinitionLine("74LS74~DIP14", "CLR", "7"),
                                      "\t" + key45 + "\tB\t7",
                                      PinDefinitionLine(key45.substr(0, 40), "C", "9")}));
  // Under LongNames the new row is kept whole, as a long line.
  table.long_names = true;
  LintDatabaseTable(&table);
  EXPECT_EQ(table.rows[3].problem, "");
  EXPECT_EQ(DatabaseRowLine(table, table.rows[3]), "\t" + key45 + "\tC\t9");
}

TEST(DatabaseTable, MissingFileIsCreatedAndUnreadableOneIsReadOnly) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.pdf");
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kPinDefinitions, file, false, &table));
  EXPECT_FALSE(table.exists);
  EXPECT_TRUE(table.rows.empty());
  table.rows.push_back(NewDatabaseRow(table));
  SetDatabaseField(&table, 0, kPinType, "LM358");
  SetDatabaseField(&table, 0, kPinPackage, "SO8");
  SetDatabaseField(&table, 0, kPinName, "out");
  SetDatabaseField(&table, 0, kPinNumber, "1");
  std::string reason;
  ASSERT_TRUE(SaveDatabaseTable(&table, &reason)) << reason;
  EXPECT_EQ(ReadFile(file), CrLf({PinDefinitionLine("LM358~SO8", "OUT", "1")}));

  // A directory in place of the file exists but cannot be read.
  const std::string blocked = dir.File("SKELVANE.ldf");
  std::filesystem::create_directory(blocked);
  EXPECT_FALSE(LoadDatabaseTable(DatabaseKind::kLibraryMap, blocked, false, &table));
  EXPECT_TRUE(table.read_only);
  EXPECT_FALSE(table.reason.empty());
  EXPECT_FALSE(SaveDatabaseTable(&table, &reason));
  EXPECT_EQ(reason, table.reason);
  EXPECT_TRUE(std::filesystem::is_directory(blocked));

  // A file whose directory is gone cannot be saved, and says why.
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, dir.File("gone/SKELVANE.ldf"), false,
                                &table));
  EXPECT_FALSE(SaveDatabaseTable(&table, &reason));
  EXPECT_FALSE(reason.empty());
}

// A run that commits between the opening of an editor and its Save would lose its answers to the
// Save: the Save is refused instead, and the file stays as the run left it.
TEST(DatabaseTable, SaveRefusesAFileChangedSinceItWasOpened) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.ldf");
  WriteFile(file, MapLine("DIP14", "TTL") + "\r\n");
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  SetDatabaseField(&table, 0, 1, "CMOS");
  const std::string by_run = MapLine("DIP14", "TTL") + "\r\n" + MapLine("SO8", "LIN") + "\r\n";
  WriteFile(file, by_run);

  std::string reason;
  EXPECT_FALSE(SaveDatabaseTable(&table, &reason));
  EXPECT_NE(reason.find("changed since it was opened"), std::string::npos) << reason;
  EXPECT_EQ(ReadFile(file), by_run);

  // Opened again, it saves.
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  SetDatabaseField(&table, 0, 1, "CMOS");
  EXPECT_TRUE(SaveDatabaseTable(&table, &reason)) << reason;
  EXPECT_EQ(ReadFile(file), MapLine("DIP14", "CMOS") + "\r\n" + MapLine("SO8", "LIN") + "\r\n");
}

// Instead of opening it again, the edits are applied again to the file as the run left it: the
// user's rows, then what the run added, and nothing twice.
TEST(DatabaseTable, EditsAppliedAgainKeepWhatARunAdded) {
  TempDir dir;
  const std::string file = dir.File("SKELVANE.ldf");
  WriteFile(file, MapLine("DIP14", "TTL") + "\r\n" + MapLine("0805", "RESC") + "\r\n");
  DatabaseTable table;
  ASSERT_TRUE(LoadDatabaseTable(DatabaseKind::kLibraryMap, file, false, &table));
  const std::vector<std::string> opened = DatabaseTableLines(table);
  SetDatabaseField(&table, 0, 1, "CMOS");
  table.rows.push_back(NewDatabaseRow(table));
  SetDatabaseField(&table, 2, 0, "QFP44");
  SetDatabaseField(&table, 2, 1, "CPU");
  // The run rewrote the file with its own answers after the old lines; one it shares with the
  // editor.
  WriteFile(file, MapLine("DIP14", "TTL") + "\r\n" + MapLine("0805", "RESC") + "\r\n" +
                      MapLine("SO8", "LIN") + "\r\n" + MapLine("QFP44", "CPU") + "\r\n");
  EXPECT_TRUE(DatabaseFileChanged(table));

  std::string reason;
  ASSERT_TRUE(ReapplyDatabaseEdits(opened, &table, &reason)) << reason;
  EXPECT_FALSE(DatabaseFileChanged(table));
  ASSERT_TRUE(SaveDatabaseTable(&table, &reason)) << reason;

  EXPECT_EQ(ReadFile(file), CrLf({MapLine("DIP14", "CMOS"), MapLine("0805", "RESC"),
                                  MapLine("QFP44", "CPU"), MapLine("SO8", "LIN")}));
}

}  // namespace
}  // namespace skelvane::testing
