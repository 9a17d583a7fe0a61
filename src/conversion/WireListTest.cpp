// The wire pass: net headers and pin lines of the wire section into signal commands.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/WireList.h"
#include "support/FileSystem.h"

namespace skelvane::testing {
namespace {

// The placement lines for the two components that every wire report here holds.
const std::vector<std::string> kPlacements = {"Use TTL;", "Add DIP14 'U1'  (0 0);",
                                              "Value U1 74LS00;", "Add DIP14 'U2'  (0 0);",
                                              "Value U2 74LS74;"};

// The component pass writes before the wire pass, so an expected script is the placements followed
// by the signals. Appending to a copy leaves kPlacements unchanged for the next row or test.
std::vector<std::string> WithPlacements(const std::vector<std::string>& signals) {
  std::vector<std::string> lines = kPlacements;
  lines.insert(lines.end(), signals.begin(), signals.end());
  return lines;
}

// Each test converts a whole report holding the same two parts, so the wire pass is checked
// through the script and the logs and not by calling ProcessNodes.
class WireSectionTest : public ConversionFixture {
 protected:
  WireSectionTest() {
    WriteSettings({});
    // Both parts are DIP14, so this one entry covers the "Use TTL;" that opens every expected
    // script.
    WriteLibraryMap({MapLine("DIP14", "TTL")});
  }
  std::string TwoComponents(const std::vector<std::string>& wires) {
    return Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS74", "U2", "DIP14")},
                  wires);
  }
};

TEST_F(WireSectionTest, EachNetBecomesASignalCommand) {
  WriteReport(TwoComponents({"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"),
                             "", "[00002] CLK", PinLine("U1", "1", "")}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  // The ";" after GND is written when the CLK header closes the open signal; the last one comes
  // from WireSection::Finish, as no header follows.
  EXPECT_EQ(Script(), CrLf(WithPlacements({"SIGNAL 'GND'", "   'U1' '7'", "   'U2' '7'", "   ;",
                                           "SIGNAL 'CLK'", "   'U1' '1'", "   ;"})));
  EXPECT_EQ(services.log, DoneLog());
  // One line per GetPin call, in report order: reference, number and name as read, then the
  // resulting number. The last pin has no name, which leaves the field after "1|" empty.
  EXPECT_EQ(services.debug, (std::vector<std::string>{"GetPin : \"U1|7|GND\"  ->  7",
                                                      "GetPin : \"U2|7|GND\"  ->  7",
                                                      "GetPin : \"U1|1|\"  ->  1"}));
}

TEST_F(WireSectionTest, HeadersAndPinLines) {
  // The signals leave out the placements. The debug lines tell a pin that was never looked up,
  // because no net was open, from one that was.
  struct Row {
    const char* name;
    std::vector<std::string> wires;  // after the wire marker and the column titles
    std::vector<std::string> signals;
    std::vector<std::string> debug;
  };
  // Two rows rest on counting. In the last, "SIGNAL '" takes 8 characters and the closing
  // apostrophe 1, so a line of 255 has room for 246 of the 250 x. In the apostrophe row, a net
  // named by two apostrophes doubles to four, and the enclosing pair makes six; the debug line
  // still shows U1' undoubled.
  const std::vector<Row> rows = {
      {"pin lines before the first header are skipped",
       {PinLine("U1", "1", "A"), "[00001] N1", PinLine("U2", "2", "B")},
       {"SIGNAL 'N1'", "   'U2' '2'", "   ;"},
       {"GetPin : \"U2|2|B\"  ->  2"}},
      {"a line that begins with a blank and holds ] is a pin line",
       {"[00001] N1", PinLine("U1", "3", "D[0]"), " " + Pad("[U2]", 16) + "4"},
       {"SIGNAL 'N1'", "   'U1' '3'", "   '[U2]' '4'", "   ;"},
       {"GetPin : \"U1|3|D[0]\"  ->  3", "GetPin : \"[U2]|4|\"  ->  4"}},
      {"a line that begins with a non-blank and has no ] is a pin line from its first column",
       {"[00001] N1", Pad("U2", 16) + Pad("5", 8) + "Q"},
       {"SIGNAL 'N1'", "   'U2' '5'", "   ;"},
       {"GetPin : \"U2|5|Q\"  ->  5"}},
      {"blank lines inside a net are skipped",
       {"[00001] N1", "", PinLine("U1", "1", "A"), "      ", PinLine("U2", "2", "B")},
       {"SIGNAL 'N1'", "   'U1' '1'", "   'U2' '2'", "   ;"},
       {"GetPin : \"U1|1|A\"  ->  1", "GetPin : \"U2|2|B\"  ->  2"}},
      {"the name is the trimmed text after the first ]",
       {"[00003]   RESET ]x  ", PinLine("U1", "1", "")},
       {"SIGNAL 'RESET ]x'", "   'U1' '1'", "   ;"},
       {"GetPin : \"U1|1|\"  ->  1"}},
      {"a net without pins is still closed",
       {"[00001] NC", "[00002] N2", PinLine("U1", "1", "")},
       {"SIGNAL 'NC'", "   ;", "SIGNAL 'N2'", "   'U1' '1'", "   ;"},
       {"GetPin : \"U1|1|\"  ->  1"}},
      {"a wire section without a header writes nothing",
       {PinLine("U1", "1", "A"), PinLine("U2", "2", "B")},
       {},
       {}},
      {"a bare header is named by the text inside its brackets",
       {"[00007]", PinLine("U1", "1", ""), "[00008]   ", PinLine("U2", "2", ""), "00009]",
        PinLine("U2", "3", "")},
       {"SIGNAL '00007'", "   'U1' '1'", "   ;", "SIGNAL '00008'", "   'U2' '2'", "   ;",
        "SIGNAL '00009'", "   'U2' '3'", "   ;"},
       {"GetPin : \"U1|1|\"  ->  1", "GetPin : \"U2|2|\"  ->  2", "GetPin : \"U2|3|\"  ->  3"}},
      {"a net without any name is skipped with its pins, after the open net is closed",
       {"[00001] N1", PinLine("U1", "1", ""), "[]", PinLine("U1", "2", ""), "[ ]  ",
        PinLine("U1", "3", ""), "[00004] N4", PinLine("U2", "4", ""), "]"},
       {"SIGNAL 'N1'", "   'U1' '1'", "   ;", "SIGNAL 'N4'", "   'U2' '4'", "   ;"},
       {"GetPin : \"U1|1|\"  ->  1", "GetPin : \"U2|4|\"  ->  4"}},
      {"apostrophes in the net name and the pin fields are doubled",
       {"[00001] it's;", PinLine("U1'", "1", ""), "[00002] ''"},
       {"SIGNAL 'it''s;'", "   'U1''' '1'", "   ;", "SIGNAL ''''''", "   ;"},
       {"GetPin : \"U1'|1|\"  ->  1"}},
      {"a net name too long for the line is cut before its closing apostrophe",
       {"[1] " + std::string(250, 'x')},
       {"SIGNAL '" + std::string(246, 'x') + "'", "   ;"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows share one fixture, so the log and debug comparisons below hold only if each
    // conversion starts with both empty.
    WriteReport(TwoComponents(row.wires));

    EXPECT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), CrLf(WithPlacements(row.signals)));
    EXPECT_EQ(services.log, DoneLog());
    EXPECT_EQ(services.debug, row.debug);
  }
}

TEST_F(WireSectionTest, ReportWithoutWireMarkerWritesNoSignals) {
  // Written out by hand because TwoComponents supplies a proper wire marker. Here one is absent
  // before GND and the other lacks its final T, so neither net may reach the script.
  WriteReport(
      CrLf({"<<< COMPONENT LIST >>>", ComponentLine("74LS00", "U1", "DIP14"),
            ComponentLine("74LS74", "U2", "DIP14"), "", "[00001] GND", PinLine("U1", "7", "GND"),
            "<<< WIRE LIS >>>", "[00002] VCC", PinLine("U1", "14", "VCC")}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  // A missing wire section is no error: the run ends as done with the placements alone, and no pin
  // is looked up.
  EXPECT_EQ(Script(), CrLf(kPlacements));
  EXPECT_EQ(services.log, DoneLog());
  EXPECT_TRUE(services.debug.empty());
}

TEST_F(WireSectionTest, WireMarkerIsRecognisedInAnyCaseAndIndentation) {
  // The marker is in lower case with blanks on both sides, and the first net header follows it
  // directly, without column titles between.
  WriteReport(CrLf({"<<< COMPONENT LIST >>>", ComponentLine("74LS00", "U1", "DIP14"),
                    ComponentLine("74LS74", "U2", "DIP14"), "   <<< wire list >>>  ", "[00001] GND",
                    PinLine("U1", "7", "GND")}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf(WithPlacements({"SIGNAL 'GND'", "   'U1' '7'", "   ;"})));
}

}  // namespace
}  // namespace skelvane::testing
