// The placement commands: library selections, add and value lines, the grid, and the quoting of
// report text that would otherwise break a command.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/Placements.h"

namespace skelvane::testing {
namespace {

using PlacementsTest = ConversionFixture;

// Five components U1 to U5 of library TTL, placed in order.
std::string FiveComponentReport() {
  std::vector<std::string> components;
  for (int i = 1; i <= 5; ++i) {
    components.push_back(ComponentLine("74LS00", "U" + std::to_string(i), "DIP14"));
  }
  return Report(components, {});
}

std::string FiveComponentScript(const std::vector<std::pair<long long, long long>>& at) {
  std::vector<std::string> lines = {"Use TTL;"};
  for (std::size_t i = 0; i < at.size(); ++i) {
    std::string reference = "U" + std::to_string(i + 1);
    lines.push_back("Add DIP14 '" + reference + "' R0 (" + std::to_string(at[i].first) + " " +
                    std::to_string(at[i].second) + ");");
    lines.push_back("Value " + reference + " 74LS00;");
  }
  return CrLf(lines);
}

TEST_F(PlacementsTest, GridIsFilledRowByRow) {
  struct Row {
    std::vector<std::string> settings;
    std::vector<std::pair<long long, long long>> at;
  };
  const std::vector<Row> rows = {
      // The x that would be 30 passes 25 and starts a new row.
      {{"PosIncX=10", "PosIncY=-10", "PosMaxX=25"},
       {{0, 0}, {10, 0}, {20, 0}, {0, -10}, {10, -10}}},
      // An x equal to the largest stays in the row.
      {{"PosIncX=10", "PosIncY=5", "PosMaxX=10"}, {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 10}}},
      // Every component in a row of its own.
      {{"PosIncX=10", "PosIncY=10", "PosMaxX=0"}, {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 40}}},
      {{"PosIncX=0", "PosIncY=0", "PosMaxX=0"}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {{}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      // Numbers are trimmed and truncated toward zero.
      {{"PosIncX= 2.9 ", "PosIncY=-2.9", "PosMaxX=5e0"},
       {{0, 0}, {2, 0}, {4, 0}, {0, -2}, {2, -2}}},
      // A text that is no number counts as 0; the comparison is signed.
      {{"PosIncX=12mm", "PosIncY=7", "PosMaxX=-5"}, {{0, 0}, {0, 7}, {0, 14}, {0, 21}, {0, 28}}},
      // Settings beyond the 32-bit range are held at its limits; the grid wraps around.
      {{"PosIncX=1e10", "PosIncY=0", "PosMaxX=99999999999"},
       {{0, 0}, {2147483647, 0}, {-2, 0}, {2147483645, 0}, {-4, 0}}},
      {{"PosIncX=10", "PosIncY=-3000000000", "PosMaxX=0"},
       {{0, 0}, {0, -2147483648LL}, {0, 0}, {0, -2147483648LL}, {0, 0}}},
  };
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  WriteReport(FiveComponentReport());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings.empty() ? "no grid settings" : row.settings.front());
    std::vector<std::string> settings = {"Rotation=R0"};
    settings.insert(settings.end(), row.settings.begin(), row.settings.end());
    WriteSettings(settings);

    EXPECT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), FiveComponentScript(row.at));
  }
}

TEST_F(PlacementsTest, RotationIsWrittenAsItStands) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", "Add DIP14 'U1'  (0 0);"},
      {"Rotation=R0", "Add DIP14 'U1' R0 (0 0);"},
      {"Rotation= R90 ", "Add DIP14 'U1'  R90  (0 0);"},
      {"Rotation=MR180", "Add DIP14 'U1' MR180 (0 0);"},
  };
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14")}, {}));
  for (const auto& [setting, add] : rows) {
    SCOPED_TRACE(setting);
    WriteSettings({setting});

    EXPECT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), CrLf({"Use TTL;", add, "Value U1 74LS00;"}));
  }
}

TEST_F(PlacementsTest, EmptyLibraryGetsNoSelectionLine) {
  // An answer of blanks gives an empty library, which sorts first and equals the library that
  // is current at the start.
  WriteSettings({"PosIncX=10", "PosMaxX=100"});
  WriteReport(
      Report({ComponentLine("10K 1%", "R1", "0805"), ComponentLine("74LS00", "U1", "DIP14")}, {}));

  EXPECT_EQ(Convert({"passive", "  "}), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf({"Add DIP14 'U1'  (0 0);", "Value U1 74LS00;", "Use PASSIVE;",
                            "Add 0805 'R1'  (10 0);", "Value R1 10K 1%;"}));
}

TEST_F(PlacementsTest, FieldsThatCouldBreakACommandAreQuoted) {
  struct Row {
    std::string type, reference, form, library;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows = {
      {"74LS00",
       "U1",
       "DIP14",
       "ttl",
       {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;"}},
      {"10K",
       "R'1",
       "0805",
       "pass",
       {"Use PASS;", "Add 0805 'R''1' R0 (0 0);", "Value 'R''1' 10K;"}},
      {"10K",
       "R''2",
       "0805",
       "pass",
       {"Use PASS;", "Add 0805 'R''''2' R0 (0 0);", "Value 'R''''2' 10K;"}},
      {"10K", "R;1", "0805", "pass", {"Use PASS;", "Add 0805 'R;1' R0 (0 0);", "Value 'R;1' 10K;"}},
      {"SWITCH",
       "TARGET SW",
       "SW",
       "mech",
       {"Use MECH;", "Add SW 'TARGET SW' R0 (0 0);", "Value 'TARGET SW' SWITCH;"}},
      {"LM358", "U1", "SO 8", "lin", {"Use LIN;", "Add 'SO 8' 'U1' R0 (0 0);", "Value U1 LM358;"}},
      {"LM358", "U1", "SO'8", "lin", {"Use LIN;", "Add 'SO''8' 'U1' R0 (0 0);", "Value U1 LM358;"}},
      {"LM358", "U1", "SO;8", "lin", {"Use LIN;", "Add 'SO;8' 'U1' R0 (0 0);", "Value U1 LM358;"}},
      {"LM358",
       "U1",
       "SO8",
       "my lib",
       {"Use 'MY LIB';", "Add SO8 'U1' R0 (0 0);", "Value U1 LM358;"}},
      {"LM358",
       "U1",
       "SO8",
       "o'neil",
       {"Use 'O''NEIL';", "Add SO8 'U1' R0 (0 0);", "Value U1 LM358;"}},
      {"LM358", "U1", "SO8", "a;b", {"Use 'A;B';", "Add SO8 'U1' R0 (0 0);", "Value U1 LM358;"}},
      // The type keeps its blanks unquoted.
      {"10K 1%",
       "R1",
       "0805",
       "pass",
       {"Use PASS;", "Add 0805 'R1' R0 (0 0);", "Value R1 10K 1%;"}},
      {"10K 1'%",
       "R1",
       "0805",
       "pass",
       {"Use PASS;", "Add 0805 'R1' R0 (0 0);", "Value R1 '10K 1''%';"}},
      {"10K;DRC",
       "R1",
       "0805",
       "pass",
       {"Use PASS;", "Add 0805 'R1' R0 (0 0);", "Value R1 '10K;DRC';"}},
  };
  WriteSettings({"Rotation=R0"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type + "|" + row.reference + "|" + row.form + "|" + row.library);
    std::filesystem::remove(tmp.File("SKELVANE.ldf"));
    WriteReport(Report({ComponentLine(row.type, row.reference, row.form)}, {}));

    EXPECT_EQ(Convert({row.library}), RunResult::kDone);

    EXPECT_EQ(Script(), CrLf(row.lines));
  }
}

// Two chips, each with two capacitors on nets of their own; the references do not tell which
// capacitor belongs to which chip.
std::string TwoChipReport() {
  return Report({ComponentLine("100N", "C1", "0805"), ComponentLine("100N", "C2", "0805"),
                 ComponentLine("100N", "C3", "0805"), ComponentLine("100N", "C4", "0805"),
                 ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS00", "U2", "DIP14")},
                {"[00001] A", PinLine("U1", "1", "A"), PinLine("C3", "1", "1"), "[00002] B",
                 PinLine("U1", "2", "B"), PinLine("C4", "1", "1"), "[00003] C",
                 PinLine("U2", "1", "A"), PinLine("C1", "1", "1"), "[00004] D",
                 PinLine("U2", "2", "B"), PinLine("C2", "1", "1")});
}

// The lines of a script that start with prefix, with the text from " (" on cut off when cut.
std::vector<std::string> LinesOf(const std::string& script, std::string_view prefix, bool cut) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < script.size()) {
    std::size_t end = script.find("\r\n", start);
    std::string line = script.substr(start, end - start);
    start = end + 2;
    if (line.rfind(prefix, 0) != 0) continue;
    if (cut) line = line.substr(0, line.find(" ("));
    lines.push_back(line);
  }
  return lines;
}

TEST_F(PlacementsTest, GridPlacementIsTheOrderOfThePartsDatabase) {
  WriteLibraryMap({MapLine("0805", "PASSIVE"), MapLine("DIP14", "TTL")});
  WriteReport(TwoChipReport());
  WriteSettings({"Rotation=R0", "PosIncX=10", "PosIncY=-10", "PosMaxX=20"});
  ASSERT_EQ(Convert(), RunResult::kDone);
  std::string plain = Script();
  EXPECT_FALSE(state.Board.placed);  // nobody asked: nothing more is read

  for (std::string setting : {"Placement=Grid", "Placement= grid ", "Placement=Other"}) {
    SCOPED_TRACE(setting);
    WriteSettings({"Rotation=R0", "PosIncX=10", "PosIncY=-10", "PosMaxX=20", setting});
    state.MeasureBoard = true;

    ASSERT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), plain);
    // C3 and C4 two rows from their chip, C1 and C2 one: 3 + 3 + 1 + 1 steps of 10.
    EXPECT_EQ(state.Board.airwire_length, 80);
  }
}

TEST_F(PlacementsTest, ConnectedPlacementPutsPartsBesideTheirNets) {
  WriteLibraryMap({MapLine("0805", "PASSIVE"), MapLine("DIP14", "TTL")});
  WriteReport(TwoChipReport());
  WriteSettings({"Rotation=R0", "PosIncX=10", "PosIncY=-10", "PosMaxX=20"});
  ASSERT_EQ(Convert(), RunResult::kDone);
  std::string grid = Script();
  WriteSettings({"Rotation=R0", "PosIncX=10", "PosIncY=-10", "PosMaxX=20", "Placement=Connected"});

  ASSERT_EQ(Convert(), RunResult::kDone);

  std::string connected = Script();
  // Each chip between its two capacitors, one row each: 4 steps of 10, the best there is.
  EXPECT_EQ(state.Board.airwire_length, 40);
  EXPECT_EQ(CrLf(LinesOf(connected, "Add ", false)),
            CrLf({"Add 0805 'C4' R0 (0 0);", "Add DIP14 'U1' R0 (10 0);",
                  "Add 0805 'C3' R0 (20 0);", "Add 0805 'C2' R0 (0 -10);",
                  "Add DIP14 'U2' R0 (10 -10);", "Add 0805 'C1' R0 (20 -10);"}));
  // The same parts with the same commands in the same cells; only who sits where changed.
  auto sorted = [](std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(LinesOf(connected, "Add ", true)), sorted(LinesOf(grid, "Add ", true)));
  EXPECT_EQ(sorted(LinesOf(connected, "Value ", false)), sorted(LinesOf(grid, "Value ", false)));
  std::vector<std::string> cells;
  for (const std::string& add : LinesOf(grid, "Add ", false)) cells.push_back(add.substr(add.find(" (")));
  std::vector<std::string> connected_cells;
  for (const std::string& add : LinesOf(connected, "Add ", false)) {
    connected_cells.push_back(add.substr(add.find(" (")));
  }
  EXPECT_EQ(connected_cells, cells);
  // A library selection before every part whose library is not the one selected, and only then.
  EXPECT_EQ(LinesOf(connected, "Use ", false),
            (std::vector<std::string>{"Use PASSIVE;", "Use TTL;", "Use PASSIVE;", "Use TTL;",
                                      "Use PASSIVE;"}));
  EXPECT_EQ(connected.substr(0, connected.find("Add ")), "Use PASSIVE;\r\n");
  EXPECT_TRUE(state.Warnings.empty()) << state.Warnings.front().text;

  ASSERT_EQ(Convert(), RunResult::kDone);
  EXPECT_EQ(Script(), connected);
}

}  // namespace
}  // namespace skelvane::testing
