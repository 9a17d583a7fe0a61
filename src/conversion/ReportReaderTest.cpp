// How the run reads its report: the parts it cannot place, the references it reads from the wire
// list where a value runs into them, and a wide report's pads as written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ConversionState.h"
#include "conversion/ReportReader.h"
#include "support/LineReader.h"

namespace skelvane::testing {
namespace {

constexpr std::int32_t kFirstComponentLine = 4;

class ReportReaderTest : public ConversionFixture {
 protected:
  // The warnings of the reading, as "kind @line: text"; those of the check of the script left
  // aside.
  std::vector<std::string> ReadingWarnings() const {
    std::vector<std::string> found;
    for (const CheckWarning& w : state.Warnings) {
      if (w.kind != "no-package" && w.kind != "no-reference" &&
          w.kind != "reference-from-wire-list") {
        continue;
      }
      found.push_back(w.kind + " @" + std::to_string(w.report_line) + ": " + w.text);
    }
    return found;
  }
};

TEST_F(ReportReaderTest, PartsWithoutAPackageOrAReferenceAreNotAskedNotAddedAndWarned) {
  auto at = [](std::int32_t n) { return std::to_string(kFirstComponentLine + n); };
  struct Row {
    const char* name;
    std::vector<std::string> components;
    std::vector<std::string> wires;
    std::vector<std::string> script_pins;  // the pin lines of net N1
    std::vector<std::string> warnings;
  };
  const std::vector<Row> rows = {
      {"no package, its pins left out and counted",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("PCB-10004-D", "PCB1", "")},
       {"[00001] N1", PinLine("U1", "1", "A"), PinLine("PCB1", "1", "A"),
        PinLine("pcb1", "2", "B")},
       {"   'U1' '1'"},
       {"no-package @" + at(1) + ": PCB1 has no package: not added, 2 pin lines left out"}},
      {"no package and no pins",
       {ComponentLine("PCB-10004-D", "PCB1", ""), ComponentLine("74LS00", "U1", "DIP14")},
       {"[00001] N1", PinLine("U1", "1", "A")},
       {"   'U1' '1'"},
       {"no-package @" + at(0) + ": PCB1 has no package: not added"}},
      {"no reference",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("10k", "", "DIP14"),
        ComponentLine("", "", "DIP14")},
       {"[00001] N1", PinLine("U1", "1", "A")},
       {"   'U1' '1'"},
       {"no-reference @" + at(1) + ": the part 10k DIP14 has no reference: not added",
        "no-reference @" + at(2) + ": the part DIP14 has no reference: not added"}},
      {"a reference listed again without a package keeps the pins of the placed part",
       {ComponentLine("74LS00", "U1", ""), ComponentLine("74LS00", "U1", "DIP14")},
       {"[00001] N1", PinLine("U1", "1", "A")},
       {"   'U1' '1'"},
       {"no-package @" + at(0) + ": U1 has no package: not added"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteSettings({});
    WriteLibraryMap({MapLine("DIP14", "TTL")});
    WriteReport(Report(row.components, row.wires));

    ASSERT_EQ(Convert(), RunResult::kDone);
    EXPECT_TRUE(services.prompts.empty());
    std::vector<std::string> script = {"Use TTL;", "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;",
                                       "SIGNAL 'N1'"};
    script.insert(script.end(), row.script_pins.begin(), row.script_pins.end());
    script.push_back("   ;");
    EXPECT_EQ(Script(), CrLf(script));
    EXPECT_EQ(ReadingWarnings(), row.warnings);
    EXPECT_EQ(state.PinLines, static_cast<std::int64_t>(row.script_pins.size()));
  }
}

// A package of apostrophes, doubled in the Add line, or a long Rotation would make the Add line
// pass 255 bytes, and a cut line would lose the position and the end of the command. Such a part
// is not added, nor asked about; its pins are left out and a warning names it.
TEST_F(ReportReaderTest, APartWhoseAddLineWouldPass255BytesIsNotAddedAndWarned) {
  const std::string quotes = "C0402_0.5" + std::string(120, '\'') + "5MM_HD";
  struct Row {
    const char* name;
    std::string rotation;
    std::string package;
    std::string warning;
  };
  const std::vector<Row> rows = {
      {"a package of apostrophes", "R0", quotes,
       "too-long @5: the Add line of R0 would pass 255 bytes: not added, 2 pin lines left out"},
      {"a long package with a long rotation", std::string(100, 'R'), std::string(150, 'P'),
       "too-long @5: the Add line of R0 would pass 255 bytes: not added, 2 pin lines left out"},
      {"a long package that fits", "R0", std::string(150, 'P'), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteSettings({"LongNames=1", "Rotation=" + row.rotation});
    WriteLibraryMap({MapLine("DIP14", "TTL"), "\t" + row.package + "\tRES"});
    WriteReport(WideReport(
        {WideComponentLine("74LS00", "U1", "DIP14"), WideComponentLine("10k", "R0", row.package)},
        {"[00001] N1", WidePinLine("U1", "1", "A"), WidePinLine("R0", "1", "A"),
         "[00002] N2", WidePinLine("R0", "2", "B")}));

    ASSERT_EQ(Convert(), RunResult::kDone);
    EXPECT_TRUE(services.prompts.empty());
    std::string script = Script();
    for (std::size_t start = 0, end; (end = script.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      EXPECT_LE(end - start, 255u) << script.substr(start, end - start);
    }
    std::vector<std::string> warnings = ReadingWarnings();
    for (const CheckWarning& w : state.Warnings) {
      if (w.kind == "too-long") {
        warnings.push_back(w.kind + " @" + std::to_string(w.report_line) + ": " + w.text);
      }
    }
    if (row.warning.empty()) {
      EXPECT_NE(script.find("   'R0' '2'"), std::string::npos);
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    const std::string u1 = "Add DIP14 'U1' " + row.rotation + " (0 0);";
    EXPECT_EQ(script, CrLf({"Use TTL;", u1, "Value U1 74LS00;", "SIGNAL 'N1'", "   'U1' '1'",
                            "   ;", "SIGNAL 'N2'", "   ;"}));
    EXPECT_EQ(warnings, std::vector<std::string>{row.warning});
  }
}

// A pad from a pin definition (a long line is read whole whatever the setting) or an answer may
// be long enough that its pin line would pass 255 bytes: the pin is left out and told, never cut.
TEST_F(ReportReaderTest, APinWhosePinLineWouldPass255BytesIsLeftOutAndWarned) {
  WriteSettings({});
  WriteLibraryMap({MapLine("B", "TTL")});
  // "   'U1' '" + pad + "'" is 10 bytes besides the pad.
  WritePinDefinitions({"\tA~B\tP\t" + std::string(248, 'A'), "\tA~B\tQ\t" + std::string(245, 'A')});
  WriteReport(WideReport({WideComponentLine("A", "U1", "B")},
                         {"[00001] N1", WidePinLine("U1", "", "P"), WidePinLine("U1", "", "Q"),
                          WidePinLine("U1", "1", "R")}));

  ASSERT_EQ(Convert(), RunResult::kDone);
  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add B 'U1'  (0 0);", "Value U1 A;", "SIGNAL 'N1'",
                            "   'U1' '" + std::string(245, 'A') + "'", "   'U1' '1'", "   ;"}));
  std::vector<std::string> warnings;
  for (const CheckWarning& w : state.Warnings) {
    warnings.push_back(w.kind + " @" + std::to_string(w.report_line) + ": " + w.text);
  }
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "too-long @11: pin P of U1 in net N1: its pin line would pass 255 "
                          "bytes: left out"});
}

TEST_F(ReportReaderTest, AValueThatRunsIntoItsReferenceIsSplitAtAReferenceOfTheWireList) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  WriteReport(WideReport(
      {
          WideComponentLine("74LS00", "U1", "DIP14"),
          "F_BrakePressureTransducer  3 Pin GT150F_BrakePr",
          "Please cross reference PCB before pinningFPDU NonS",
          // Nothing of the wire list ends it: the last word stays the reference.
          "ValueThatRunsOnAndOnAndOnAndOnward X9",
      },
      {"[00001] N1", WidePinLine("U1", "1", "A"), WidePinLine("F_BrakePr", "2", "B"),
       WidePinLine("FPDU NonS", "3", "C"), WidePinLine("BrakePr", "4", "D")}));

  ASSERT_EQ(Convert(), RunResult::kDone);
  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                            "   'U1' '1'", "   'BrakePr' '4'", "   ;"}));
  auto at = [](std::int32_t n) { return std::to_string(kFirstComponentLine + n); };
  EXPECT_EQ(
      ReadingWarnings(),
      (std::vector<std::string>{
          "reference-from-wire-list @" + at(1) +
              ": the value runs into the reference: read F_BrakePr as in the wire list, "
              "value F_BrakePressureTransducer  3 Pin GT150",
          "no-package @" + at(1) + ": F_BrakePr has no package: not added, 1 pin line left out",
          "reference-from-wire-list @" + at(2) +
              ": the value runs into the reference: read FPDU NonS as in the wire list, "
              "value Please cross reference PCB before pinning",
          "no-package @" + at(2) + ": FPDU NonS has no package: not added, 1 pin line left out",
          "no-package @" + at(3) + ": X9 has no package: not added",
      }));
}

TEST_F(ReportReaderTest, AWidePadStandsAsWrittenANarrowPinNumberAsItsInteger) {
  WriteLibraryMap({MapLine("CONN", "CONN")});
  struct Row {
    bool wide;
    std::string field;
    std::string written;
  };
  const Row rows[] = {
      {true, "01", "01"}, {true, "007", "007"}, {true, "A01", "A01"}, {true, "1", "1"},
      {false, "01", "1"}, {false, "007", "7"},  {false, "+3", "3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field + (row.wide ? " wide" : " narrow"));
    WriteSettings({});
    WriteReport(row.wide ? WideReport({WideComponentLine("HDR", "J1", "CONN")},
                                      {"[00001] N1", WidePinLine("J1", row.field, "P")})
                         : Report({ComponentLine("HDR", "J1", "CONN")},
                                  {"[00001] N1", PinLine("J1", row.field, "P")}));
    ASSERT_EQ(Convert(), RunResult::kDone);
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_NE(Script().find("   'J1' '" + row.written + "'\r\n"), std::string::npos) << Script();
  }
}

// A line of the wire section as "LINE net NAME" or "LINE pin REFERENCE".
std::string Described(const WireLine& line) {
  return std::to_string(line.line) +
         (line.kind == WireLine::kNet ? " net " + std::string(line.name)
                                      : " pin " + std::string(line.pin.reference));
}

TEST_F(ReportReaderTest, TheWireSectionFollowsTheFirstWireMarkerWhereverItStands) {
  const std::string u1 = ComponentLine("74LS00", "U1", "DIP14");
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> nets;  // the signals of the script, in order
  };
  const std::vector<Row> rows = {
      {"a net header right after the marker",
       {"<<< Component List >>>", u1, "<<< Wire List >>>", "[00001] A", PinLine("U1", "1", "A")},
       {"A"}},
      {"lines between the component list and the marker",
       {"<<< Component List >>>", u1, "", "Wire List", "[00009] X", "<<< Wire List >>>", "", "",
        "[00001] A", PinLine("U1", "1", "A")},
       {"A"}},
      {"no wire marker",
       {"<<< Component List >>>", u1, "", "[00001] A", PinLine("U1", "1", "A")},
       {}},
  };
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteReport(CrLf(row.lines));
    ASSERT_EQ(Convert(), RunResult::kDone);
    std::vector<std::string> nets;
    std::string script = Script();
    for (std::size_t at = script.find("SIGNAL '"); at != std::string::npos;
         at = script.find("SIGNAL '", at + 1)) {
      nets.push_back(script.substr(at + 8, script.find('\'', at + 8) - at - 8));
    }
    EXPECT_EQ(nets, row.nets);

    // A reader of the wire section alone, as the board's nets are read, finds the same lines.
    auto wire_lines = [this](bool whole) {
      TextReader file;
      EXPECT_TRUE(file.Open(tmp.File("board.net")));
      NetlistReader reader;
      std::vector<std::string> lines;
      WireLine line;
      if (whole) {
        reader.Begin(&file, ReportLayout::kNarrow);
        reader.EndComponents();
        for (const WireLine* whole_line = reader.NextWireLine(); whole_line != nullptr;
             whole_line = reader.NextWireLine()) {
          lines.push_back(Described(*whole_line));
        }
      } else {
        reader.BeginWires(&file, ReportLayout::kNarrow);
        EXPECT_TRUE(reader.Components().empty());
        while (reader.NextWireReference(&line)) {
          lines.push_back(Described(line));
        }
      }
      return lines;
    };
    EXPECT_EQ(wire_lines(false), wire_lines(true));
    EXPECT_EQ(wire_lines(false).empty(), row.nets.empty());
  }
}

// The wire pass reads lines ahead, each copied out of the file's buffer: the lines given and the
// references of the lines after them stay right across the buffer's refills (a report of some
// 150 KB, lines of every length up to the cut at 255 bytes), and at the ends of the nets.
TEST(NetlistReader, GivesEachWireLineAndAReferenceAheadAcrossTheFilesBuffer) {
  TempDir tmp;
  std::vector<std::string> wires;
  struct Expected {
    bool net;
    std::string text;  // the net's name or the pin's reference
  };
  std::vector<Expected> expected;
  for (int n = 1; n <= 1000; ++n) {
    std::string name = "NET" + std::to_string(n) + std::string(n % 300, 'x');
    wires.push_back("[" + std::to_string(n) + "] " + name);
    expected.push_back({true, name.substr(0, kMaxTextLength - wires.back().size() + name.size())});
    for (int p = 0; p < n % 4; ++p) {
      std::string reference = "U" + std::to_string(n * 4 + p);
      wires.push_back(PinLine(reference, std::to_string(p + 1), "A"));
      expected.push_back({false, reference});
    }
    if (n % 7 == 0) wires.push_back("");
  }
  WriteFile(tmp.File("board.net"), Report({ComponentLine("74LS00", "U1", "DIP14")}, wires));
  TextReader file;
  ASSERT_TRUE(file.Open(tmp.File("board.net")));
  NetlistReader reader;
  reader.Begin(&file, ReportLayout::kNarrow);
  reader.EndComponents();
  std::size_t i = 0;
  for (const WireLine* line; (line = reader.NextWireLine()) != nullptr; ++i) {
    ASSERT_LT(i, expected.size());
    SCOPED_TRACE(i);
    EXPECT_EQ(line->kind == WireLine::kNet, expected[i].net);
    EXPECT_EQ(line->kind == WireLine::kNet ? line->name : line->pin.reference, expected[i].text);
    std::size_t ahead = i + WireLine::kAhead;
    bool pin_ahead = ahead < expected.size() && !expected[ahead].net;
    EXPECT_EQ(line->ahead, pin_ahead ? expected[ahead].text : "");
  }
  EXPECT_EQ(i, expected.size());
}

}  // namespace
}  // namespace skelvane::testing
