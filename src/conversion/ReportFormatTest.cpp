// The two report layouts: the ReportLayout setting, the detection of a wide report from its
// column-title line, the fields of wide component and pin lines as the real reports hold them,
// pads with names, and the log line that names the layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ReportFormat.h"

namespace skelvane::testing {
namespace {

// The column titles after the wire marker: the narrow layout's (kWideTitle for the wide one).
const std::string kNarrowTitle =
    "  NODE  REFERENCE    PIN #   PIN NAME           PIN TYPE       PART VALUE";

// The micro sign of code page 1252, as the real reports write it in values such as 0.1uF.
const std::string kMicro = "\xB5";

// The setting is trimmed and then compared as a whole with NARROW and WIDE in upper case. Lengths
// are compared first, so "Wide;" with five characters fails against the four of WIDE, and there is
// no prefix match that would let "W" or "Wider" through. Only outer blanks are dropped, so "Nar
// row" stays unknown. An unknown text is not an error: it gives kAuto, the same as an empty
// setting.
TEST(ParseReportLayout, NarrowOrWideInAnyCaseAnythingElseIsAuto) {
  struct Row {
    const char* setting;
    ReportLayout layout;
  };
  const Row rows[] = {
      {"Narrow", ReportLayout::kNarrow}, {"narrow", ReportLayout::kNarrow},
      {"WIDE", ReportLayout::kWide},     {"  Wide  ", ReportLayout::kWide},
      {"", ReportLayout::kAuto},         {"   ", ReportLayout::kAuto},
      {"Auto", ReportLayout::kAuto},     {"Wider", ReportLayout::kAuto},
      {"W", ReportLayout::kAuto},        {"Wide;", ReportLayout::kAuto},
      {"Nar row", ReportLayout::kAuto},  {"Narrow Wide", ReportLayout::kAuto},
  };
  for (const Row& row : rows) {
    // The setting is printed in quotes so that the rows with an empty text and with blanks only
    // can be told apart in a failure message.
    EXPECT_EQ(ParseReportLayout(row.setting), row.layout) << '"' << row.setting << '"';
  }
}

// Case does not matter, but everything else in the marker does: a missing bracket, text after the
// closing brackets or a second blank inside makes the line an ordinary one.
TEST(IsMarker, TrimmedTextInAnyCase) {
  EXPECT_TRUE(IsMarker("<<< wire list >>>", kWireMarker));
  EXPECT_TRUE(IsMarker("<<< Component List >>>", kComponentMarker));
  EXPECT_FALSE(IsMarker("<<< WIRE LIST >>", kWireMarker));
  EXPECT_FALSE(IsMarker("<<< WIRE LIST >>> X", kWireMarker));
  EXPECT_FALSE(IsMarker("<<<  WIRE LIST >>>", kWireMarker));
}

// A wide title line has REFERENCE at column 9, PIN # at 20 and PIN NAME at 28. REFERENCE alone
// cannot tell the layouts apart, since it starts at 9 in both. The narrow titles fail at the
// second check, where columns 20-24 hold two blanks and "PIN" instead of "PIN #".
TEST(ReportFormat, TitlesMustStandInTheWideColumns) {
  struct Row {
    std::string line;
    bool wide;
  };
  // The rows that fail each break one thing: the position, the spelling of a title, or the length
  // of the line. PIN# without its blank starts at column 20 as it should, but the five columns
  // read there are "PIN# ". The last row is a pin line whose fields start at 9, 20 and 28 just
  // like the titles, so the text has to be compared and not only the places where words begin.
  const Row rows[] = {
      {kWideTitle, true},
      {"  NODE  REFERENCE  PIN #   PIN NAME", true},  // the titles after PIN NAME play no part
      {kNarrowTitle, false},                          // REFERENCE at 9, PIN # at 22, PIN NAME at 30
      {" " + kWideTitle, false},                      // one column to the right
      {kWideTitle.substr(1), false},                  // one column to the left
      {"  NODE  REFERENCE  PIN#    PIN NAME       PIN TYPE    PART VALUE", false},
      {"  NODE  REFERENCE  PIN #   PINNAME        PIN TYPE    PART VALUE", false},
      {"  NODE  REFERENCE  PIN #   ", false},
      {"  NODE  REFERENCE", false},
      {"", false},
      {"[00040] TXP_0", false},
      {"        J1         1       1              PASSIVE     1557808", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReportFormat::IsTitleLine(row.line), row.wide) << '"' << row.line << '"';
  }
}

// The line is read by columns where the value leaves room and from its end where it does not.
// "Micromod 2222 Card Edge Fingers" has 31 characters, so column 32 is blank, the designator is in
// columns 33-47 and the package starts at 48. The "cricket" value has 41 characters and covers
// column 32. There the package starts at offset 56, and 15 less gives offset 41, exactly where
// U1_1 begins.
TEST(SplitWideComponent, HardLinesOfTheRealReports) {
  struct Row {
    const char* report;  // the real report the line is taken from; -- for none
    std::string line;
    // The value goes to type, the designator to reference and the package to form. An empty string
    // means that the line has no such field, as with type for the test points and form for the
    // boards.
    std::string type, reference, form;
  };
  const Row rows[] = {
      {"01", "0.1" + kMicro + "F                           C1             C0603_0.90MM_MD",
       "0.1" + kMicro + "F", "C1", "C0603_0.90MM_MD"},
      // No value: the line starts with 32 blanks.
      {"07", "                                TP1            TP_SMT_25_MIL_ROUND", "", "TP1",
       "TP_SMT_25_MIL_ROUND"},
      {"09", "                                SWD            JST_SM04B-GHS-TB(LF)(SN)-", "", "SWD",
       "JST_SM04B-GHS-TB(LF)(SN)-"},
      // A value of 31 characters leaves one blank before the designator.
      {"02", "Micromod 2222 Card Edge Fingers J1             MICROMOD-CARD--M2--2222",
       "Micromod 2222 Card Edge Fingers", "J1", "MICROMOD-CARD--M2--2222"},
      {"04", "LED 1.6X0.8MM 570NM GRN CLR SMD D1             LED_0603 - GREEN",
       "LED 1.6X0.8MM 570NM GRN CLR SMD", "D1", "LED_0603 - GREEN"},
      // Longer values run straight into the designator; the package still starts 15 columns
      // after the designator's start.
      {"06", "cricket-node-testpoint-placement-templateU1_1           cricket-node-template",
       "cricket-node-testpoint-placement-template", "U1_1", "cricket-node-template"},
      {"10",
       "JST (JAPAN SOLDERLESS TERMINALS) - SM10B-SRSS-TB(LF)(SN) - HEADER, R/A, 10WAY   Source:  "
       "DatasheetPX4-DEBUG      SM10B-SRSS-TB",
       "JST (JAPAN SOLDERLESS TERMINALS) - SM10B-SRSS-TB(LF)(SN) - HEADER, R/A, 10WAY   Source:  "
       "Datasheet",
       "PX4-DEBUG", "SM10B-SRSS-TB"},
      // Designators with a blank, of 9 characters, of a split part.
      {"10", "SM04B-GHS-TB(LF)(SN)-           TARGET SW      JST_SM04B-GHS-TB(LF)(SN)-",
       "SM04B-GHS-TB(LF)(SN)-", "TARGET SW", "JST_SM04B-GHS-TB(LF)(SN)-"},
      {"07", "XBEE3 Placement Guide           XBEE_GUID      XBEE3_CELLULAR_PLACEMENT_GUID",
       "XBEE3 Placement Guide", "XBEE_GUID", "XBEE3_CELLULAR_PLACEMENT_GUID"},
      {"11", "CL05B104KB54PNC                 C45A           C0402", "CL05B104KB54PNC", "C45A",
       "C0402"},
      // No package after the padded designator, and none at all.
      {"02", "PCB-10004-D                     PCB1           ", "PCB-10004-D", "PCB1", ""},
      {"04", "TZ-SB-0001-PCB-[A]              PCB1           ", "TZ-SB-0001-PCB-[A]", "PCB1", ""},
      {"--", "TZ-SB-0001-PCB-[A]              PCB1", "TZ-SB-0001-PCB-[A]", "PCB1", ""},
      // Packages with blanks, one longer than the record keeps.
      {"01", "ISL3176EIUZ-T                   U4             10 MSOP", "ISL3176EIUZ-T", "U4",
       "10 MSOP"},
      {"07", "LPC43S57JET256E                 U19            LBGA256 16X16 1700X1700X155",
       "LPC43S57JET256E", "U19", "LBGA256 16X16 1700X1700X155"},
      // A value of 33 characters whose 32nd is a blank, and a value of 32 that runs into the
      // designator, each before a package with blanks.
      {"--", "LED 1.6X0.8MM 570NM GRN CLR SMD 2D1             LED_0603 - GREEN",
       "LED 1.6X0.8MM 570NM GRN CLR SMD 2", "D1", "LED_0603 - GREEN"},
      {"--", "LED 1.6X0.8MM 570NM GRN CLR SMDXD1             LED_0603 - GREEN",
       "LED 1.6X0.8MM 570NM GRN CLR SMDX", "D1", "LED_0603 - GREEN"},
  };
  for (const Row& row : rows) {
    // The trace names the report and the line, because a failed comparison below prints just the
    // one field that differs.
    SCOPED_TRACE(std::string(row.report) + ": \"" + row.line + "\"");
    // The line is passed as it stands. Blanks at its start are columns: trimmed on the left, the
    // TP1 line would have its designator where the value belongs.
    ComponentFields fields = SplitWideComponent(row.line);
    EXPECT_EQ(fields.type, row.type);
    EXPECT_EQ(fields.reference, row.reference);
    // The fields are expected in full length here. The cut to the record widths comes later in the
    // conversion: MICROMOD-CARD--M2--2222 keeps its 23 characters at this point and becomes
    // MICROMOD-CARD--M2--2 in the part record.
    EXPECT_EQ(fields.form, row.form);
  }
}

// A wide pin line is read by fixed columns counted from its start: designator 9-19, pin number
// 20-27, pin name 28-42, each trimmed. Splitting at blanks would fail in both directions. TARGET
// SW would fall into two words, and "P2_5/SGPIO14/CTI/O" would be taken for one, although the name
// ends after 15 characters at CT and the pin type I/O starts at column 43.
TEST(SplitWidePin, HardLinesOfTheRealReports) {
  struct Row {
    const char* report;
    std::string line;
    std::string reference, number, name;
  };
  // The C45A row shows why the name cannot be the next word after the number: columns 28-42 are
  // blank, so the name is empty, while the next word on the line is the pin type PASSIVE. The
  // comma lists keep their cut end, as in "1,7,33,", because nothing in the line tells which pads
  // were lost.
  const Row rows[] = {
      {"01", "        J1         1       1              PASSIVE     1557808", "J1", "1", "1"},
      // Pin names cut at 15 that touch the pin type.
      {"07", "        U19        K14     P2_5/SGPIO14/CTI/O         LPC43S57JET256E", "U19", "K14",
       "P2_5/SGPIO14/CT"},
      {"01", "        U5         6       PIO0_4/ADC_11/TPASSIVE     LPC804M101JDH20FP", "U5", "6",
       "PIO0_4/ADC_11/T"},
      {"02", "        U1         U4      ANA_7/VREFI/VREPASSIVE     MCXN947VDFT", "U1", "U4",
       "ANA_7/VREFI/VRE"},
      // A pin name with blanks.
      {"03", "        U13        1       S\\ (C\\S\\)      PASSIVE     FM25L16B-GTR", "U13", "1",
       "S\\ (C\\S\\)"},
      // No pin name.
      {"11", "        C45A       1                      PASSIVE     CL05B104KB54PNC", "C45A", "1",
       ""},
      // Pads with names; a designator with a blank; an empty part value.
      {"03", "        U5         AA24    SWDCLK         INPUT       NRF52840-QIAA-R", "U5", "AA24",
       "SWDCLK"},
      {"10", "        TARGET SW  SH1     SHIELD         POWER       SM04B-GHS-TB(LF)(SN)-",
       "TARGET SW", "SH1", "SHIELD"},
      {"09", "        SWD        SH1     SHIELD         POWER       ", "SWD", "SH1", "SHIELD"},
      {"11", "        U1         EP0     PAD            PASSIVE     BQ79616PAPRQ1", "U1", "EP0",
       "PAD"},
      // Comma lists of pads, cut to 7.
      {"06", "        J5_4       A4,B4,A VBUS           PASSIVE     GT-USB-7082B", "J5_4",
       "A4,B4,A", "VBUS"},
      {"02",
       "        J1         1,7,33, GND            PASSIVE     Micromod 2222 Card Edge Fingers",
       "J1", "1,7,33,", "GND"},
      {"10",
       "        PX4-DEBUG  9       9              I/O         JST (JAPAN SOLDERLESS TERMINALS) - "
       "SM10B-SRSS-TB(LF)(SN) - HEADER, R/A, 10WAY   Source:  Datasheet",
       "PX4-DEBUG", "9", "9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.report) + ": \"" + row.line + "\"");
    PinFields fields = SplitWidePin(row.line);
    EXPECT_EQ(fields.reference, row.reference);
    // PinReference must give the same reference as the full split of the line. The constructor
    // argument chooses the columns: true for the wide ones here, false for the narrow ones in the
    // SplitNarrowPin test.
    EXPECT_EQ(ReportFormat(true).PinReference(row.line), row.reference);
    EXPECT_EQ(fields.number, row.number);
    EXPECT_EQ(fields.name, row.name);
  }
}

// In contrast to the wide split, leading blanks are dropped first and columns are counted from the
// reference: 1-16 reference, 17-24 pin number, 25-40 pin name. An indent of one, two or eight
// blanks therefore gives the same fields.
TEST(SplitNarrowPin, ColumnsAfterTheLeadingBlanks) {
  struct Row {
    std::string line;
    std::string reference, number, name;
  };
  // "CONNECTOR_LONG_N5" shows that the columns decide even without a blank between two fields: the
  // reference fills all 16 columns, so the 5 in column 17 is the pin number. A blank inside a
  // reference is kept, as in "C3 X". Fields past the end of a short line come out empty.
  const Row rows[] = {
      {"        R1              1       A               PASSIVE        10K", "R1", "1", "A"},
      {"  U12             14      VCC", "U12", "14", "VCC"},
      {" C3 X" + std::string(12, ' ') + "2", "C3 X", "2", ""},
      {"        J1", "J1", "", ""},
      {"        CONNECTOR_LONG_N5       ", "CONNECTOR_LONG_N", "5", ""},
      {"", "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE('"' + row.line + '"');
    PinFields fields = SplitNarrowPin(row.line);
    EXPECT_EQ(fields.reference, row.reference);
    EXPECT_EQ(fields.number, row.number);
    EXPECT_EQ(fields.name, row.name);
    // The same line and the same expected reference go through the narrow ReportFormat, so the two
    // ways to read a reference cannot drift apart.
    EXPECT_EQ(ReportFormat(false).PinReference(row.line), row.reference);
  }
}

// One pass over the text rejects it at the first character that is neither an ASCII letter nor a
// digit, and otherwise reports whether a letter was seen. An empty text has none and so is no pad
// name.
TEST(IsPadName, LettersAndDigitsWithAtLeastOneLetter) {
  struct Row {
    std::string number;
    bool pad;
  };
  // "007" is false here only because it has no letter; the conversion still takes it as a plain
  // pin number, zeros included. "A4,B4,A" fails at its first comma although it has letters. The
  // micro sign is outside both letter ranges, so it is rejected whatever the locale.
  const Row rows[] = {
      {"AA24", true}, {"L16", true},      {"EP", true},          {"SH1", true},  {"EP0", true},
      {"2P1", true},  {"A", true},        {"sh1", true},         {"", false},    {"1", false},
      {"007", false}, {"A4,B4,A", false}, {"1,7,33,", false},    {"$1F", false}, {"-A1", false},
      {"A-1", false}, {"A 1", false},     {kMicro + "1", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsPadName(row.number), row.pad) << '"' << row.number << '"';
  }
}

// A finished PartRecord: library, reference, type and form in columns 1, 11, 21 and 51.
std::string Record(std::string_view library, std::string_view reference, std::string_view type,
                   std::string_view form) {
  // The four widths add up to a record of 70 characters. The callers pass texts that are already
  // cut, such as a type of 30 characters, so that the expected cut can be seen in the test itself.
  return Pad(library, 10) + Pad(reference, 10) + Pad(type, 30) + Pad(form, 20);
}

// A wide component line that the narrow columns read the same way, and a wide pin line that
// both layouts read without asking: the runs that use them differ only in the layout.
const std::string kWideR1 = Pad("10k", 32) + Pad("R1", 15) + "RESC1005X40N";
// In the wide columns this is pin 1 of R1. The narrow columns start at R1 and put the first 1 in
// column 12, still inside the reference, and the second in column 20, inside the pin number. The
// reference then is "R1         1", but the number is a plain 1 again, so neither layout has to
// look up the pin or ask for it.
const std::string kWideR1Pin = "        R1         1       1              PASSIVE     10k";

// The tests from here on run whole conversions and compare the parts, the script, the prompts, the
// debug text and the log, since which layout was chosen shows only in these.
class ReportFormatTest : public ConversionFixture {
 protected:
  // The log of a run that found components, with the layout line when there is one.
  std::vector<std::string> LogWithLayout(const std::string& layout_line) const {
    std::vector<std::string> lines = DoneLog();
    // Index 2 is the place right after the output file name and the "Loading components" line, so
    // the layout must be logged after those two and before the sorting starts. An empty
    // layout_line leaves the log as it is, which is what a narrow report under Auto has to give.
    if (!layout_line.empty()) lines.insert(lines.begin() + 2, layout_line);
    return lines;
  }
};

// A layout named by the setting is logged even if it does not fit the report. Under Auto only a
// wide report is logged, and a narrow one leaves no trace. An unknown setting such as Wider has to
// behave like no setting for both kinds of report.
TEST_F(ReportFormatTest, LogNamesTheLayoutWhenTheSettingDoesOrAutoFindsWide) {
  const std::string narrow =
      Report({ComponentLine("10k", "R1", "0805")}, {"[00001] N1", PinLine("R1", "1", "A")});
  const std::string wide = WideReport({kWideR1}, {"[00001] N1", kWideR1Pin});
  // Without a component section the run ends with "No Parts found.". The layout line must still
  // come before it when the setting names a layout.
  const std::string no_parts = LfLines({"Wire List", "", "<<< Wire List >>>"});
  struct Row {
    const char* name;
    std::vector<std::string> settings;
    std::string report;
    // Only the part of the log that differs between rows is listed. The two lines before it are
    // the same in each row and are added in the loop.
    std::vector<std::string> log_after_loading;
  };
  const std::vector<std::string> parts_done = {"Sorting Components ", "Processing nodes ", "Done."};
  // The argument is taken by value, so the common closing lines can be appended to the row's own
  // lines without changing parts_done for the next row.
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), parts_done.begin(), parts_done.end());
    return first;
  };
  const std::vector<Row> rows = {
      {"no setting, narrow report", {}, narrow, with({})},
      {"empty setting, narrow report", {"ReportLayout="}, narrow, with({})},
      {"unknown setting, narrow report", {"ReportLayout=Wider"}, narrow, with({})},
      {"no setting, wide report", {}, wide, with({"Report layout : Wide"})},
      {"Auto, wide report", {"ReportLayout=Auto"}, wide, with({"Report layout : Wide"})},
      {"unknown setting, wide report",
       {"ReportLayout=Wider"},
       wide,
       with({"Report layout : Wide"})},
      {"Narrow, narrow report", {"ReportLayout=narrow"}, narrow, with({"Report layout : Narrow"})},
      {"Wide, wide report", {"ReportLayout= WIDE "}, wide, with({"Report layout : Wide"})},
      {"Narrow, wide report", {"ReportLayout=Narrow"}, wide, with({"Report layout : Narrow"})},
      // A narrow report read in the wide columns gives parts without a package: none is added.
      {"Wide, narrow report",
       {"ReportLayout=Wide"},
       narrow,
       {"Report layout : Wide", "No Parts found.", "Done."}},
      {"Narrow, no components",
       {"ReportLayout=Narrow"},
       no_parts,
       {"Report layout : Narrow", "No Parts found.", "Done."}},
      {"no setting, no components", {}, no_parts, {"No Parts found.", "Done."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteSettings(row.settings);
    // Both packages are mapped in each run, so a row's outcome depends on its layout and report
    // and not on the map. In the row that reads the narrow report as wide, parts are missing
    // although 0805 has its entry.
    WriteLibraryMap({MapLine("0805", "R"), MapLine("RESC1005X40N", "R")});
    WriteReport(row.report);

    EXPECT_EQ(Convert({}), RunResult::kDone);

    std::vector<std::string> log = {"Output File Name : " + ScriptName(), "Loading components "};
    log.insert(log.end(), row.log_after_loading.begin(), row.log_after_loading.end());
    // The whole log is compared, so a layout line that should not be there fails the test as
    // surely as a missing one.
    EXPECT_EQ(services.log, log);
  }
}

// Detection waits for the wire marker, skips blank lines and lets the next line decide for good.
// In the row with "Nets" the correct wide titles follow directly after it, yet the report counts
// as narrow. Titles in front of the marker, or in a report without one, do not count either.
TEST_F(ReportFormatTest, AutoLooksOnlyAtTheFirstLineAfterTheWireMarkerThatIsNotBlank) {
  // Each row continues this head, so the component section is still open where the row's own lines
  // begin. The one component reads the same in both layouts, which lets the rows that are not wide
  // finish normally too.
  const std::vector<std::string> head = {"Wire List", "", "<<< Component List >>>", kWideR1};
  struct Row {
    const char* name;
    std::vector<std::string> after_components;
    bool crlf;
    bool wide;
  };
  // The first five rows vary what may surround the wide titles: blank lines, CR LF ends, no blank
  // line before the marker, and a marker that is indented or in lower case. The others take the
  // titles away or put them in a place that must not count.
  const std::vector<Row> rows = {
      {"the wide titles after a blank line",
       {"", "<<< Wire List >>>", "", kWideTitle, "", "[00001] N1", kWideR1Pin},
       false,
       true},
      {"after several blank lines, one of blanks only",
       {"", "<<< Wire List >>>", "", "     ", "", kWideTitle, "[00001] N1", kWideR1Pin},
       false,
       true},
      {"right after the marker, and CR LF line ends",
       {"", "<<< Wire List >>>", kWideTitle, "[00001] N1", kWideR1Pin},
       true,
       true},
      {"the component section ends at the wire marker",
       {"<<< Wire List >>>", "", kWideTitle, "[00001] N1", kWideR1Pin},
       false,
       true},
      {"a wire marker in another case and indented",
       {"", "  <<< wire list >>>", "", kWideTitle, "[00001] N1", kWideR1Pin},
       false,
       true},
      {"the narrow titles",
       {"", "<<< Wire List >>>", "", kNarrowTitle, "", "[00001] N1", kWideR1Pin},
       false,
       false},
      {"another line before the wide titles",
       {"", "<<< Wire List >>>", "", "Nets", kWideTitle, "", "[00001] N1", kWideR1Pin},
       false,
       false},
      {"no titles at all", {"", "<<< Wire List >>>", "", "[00001] N1", kWideR1Pin}, false, false},
      {"the wide titles before the wire marker only",
       {"", kWideTitle, "<<< Wire List >>>", "", "[00001] N1", kWideR1Pin},
       false,
       false},
      {"the wide titles but no wire marker",
       {"", kWideTitle, "[00001] N1", kWideR1Pin},
       false,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without any setting the layout is Auto, the only case in which the report itself decides.
    WriteSettings({});
    WriteLibraryMap({MapLine("RESC1005X40N", "R")});
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), row.after_components.begin(), row.after_components.end());
    WriteReport(row.crlf ? CrLf(lines) : LfLines(lines));

    EXPECT_EQ(Convert(), RunResult::kDone);

    // The layout line is the only thing that separates the two outcomes here, because the
    // component and the pin are chosen to convert without a prompt in either layout. Auto logs
    // nothing for narrow, hence the empty text.
    EXPECT_EQ(services.log, LogWithLayout(row.wide ? "Report layout : Wide" : ""));
  }
}

// The long fields of wide lines reach the part records cut: the type to 30 characters and the form
// to 20. The cut form is then also the name used for the library map and in the Add commands.
TEST_F(ReportFormatTest, WideLinesBecomeRecordsCutToTheRecordWidths) {
  WriteSettings({"Rotation=R0"});
  // The names in the map have the cut length as well: LBGA256 16X16 1700X1700X155 is found as
  // "LBGA256 16X16 1700X1". CRICKET-NODE-TEMPLAT matches a package that the report writes in lower
  // case, so the lookup ignores case, while the script keeps the report's spelling.
  WriteLibraryMap({MapLine("C0402_0.55MM_HD", "ALT"), MapLine("C0402", "ALT"),
                   MapLine("MICROMOD-CARD--M2--2", "ALT"), MapLine("GT-USB-7082B", "ALT"),
                   MapLine("SM10B-SRSS-TB", "ALT"), MapLine("JST_SM04B-GHS-TB(LF)", "ALT"),
                   MapLine("TP_SMT_25_MIL_ROUND", "ALT"), MapLine("LBGA256 16X16 1700X1", "ALT"),
                   MapLine("CRICKET-NODE-TEMPLAT", "ALT"), MapLine("10 MSOP", "ALT"),
                   MapLine("XBEE3_CELLULAR_PLACE", "ALT")});
  WriteReport(WideReport(
      {
          "0.1" + kMicro + "F                           C1             C0402_0.55MM_HD",
          "                                TP1            TP_SMT_25_MIL_ROUND",
          "Micromod 2222 Card Edge Fingers J1             MICROMOD-CARD--M2--2222",
          "cricket-node-testpoint-placement-templateU1_1           cricket-node-template",
          "JST (JAPAN SOLDERLESS TERMINALS) - SM10B-SRSS-TB(LF)(SN) - HEADER, R/A, 10WAY   "
          "Source:  DatasheetPX4-DEBUG      SM10B-SRSS-TB",
          "SM04B-GHS-TB(LF)(SN)-           TARGET SW      JST_SM04B-GHS-TB(LF)(SN)-",
          "XBEE3 Placement Guide           XBEE_GUID      XBEE3_CELLULAR_PLACEMENT_GUID",
          "CL05B104KB54PNC                 C45A           C0402",
          "GT-USB-7082B                    J5_4           GT-USB-7082B",
          "ISL3176EIUZ-T                   U4             10 MSOP",
          "LPC43S57JET256E                 U19            LBGA256 16X16 1700X1700X155",
      },
      {}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  // No prompt shows that each package was found in the map under its cut name.
  EXPECT_TRUE(services.prompts.empty());
  // The parts come out sorted by reference and not in the order of the report, where TP1 is
  // second. The order goes by characters and not by numbers: U19 stands before U1_1 because '9'
  // sorts before '_', and both stand before U4.
  EXPECT_EQ(Parts(),
            (std::vector<std::string>{
                Record("ALT", "C1", "0.1" + kMicro + "F", "C0402_0.55MM_HD"),
                Record("ALT", "C45A", "CL05B104KB54PNC", "C0402"),
                Record("ALT", "J1", "Micromod 2222 Card Edge Finger", "MICROMOD-CARD--M2--2"),
                Record("ALT", "J5_4", "GT-USB-7082B", "GT-USB-7082B"),
                Record("ALT", "PX4-DEBUG", "JST (JAPAN SOLDERLESS TERMINAL", "SM10B-SRSS-TB"),
                Record("ALT", "TARGET SW", "SM04B-GHS-TB(LF)(SN)-", "JST_SM04B-GHS-TB(LF)"),
                Record("ALT", "TP1", "", "TP_SMT_25_MIL_ROUND"),
                Record("ALT", "U19", "LPC43S57JET256E", "LBGA256 16X16 1700X1"),
                Record("ALT", "U1_1", "cricket-node-testpoint-placeme", "cricket-node-templat"),
                Record("ALT", "U4", "ISL3176EIUZ-T", "10 MSOP"),
                Record("ALT", "XBEE_GUID", "XBEE3 Placement Guide", "XBEE3_CELLULAR_PLACE"),
            }));
  // One Use command is enough, as all parts share the library ALT. Add puts each reference in
  // quotes, but a package only if it needs them: '10 MSOP' has a blank and C0402 has none. Value
  // quotes the reference by the same need and leaves the value bare, so TP1, which has no value,
  // gives "Value TP1 ;".
  EXPECT_EQ(Script(), CrLf({
                          "Use ALT;",
                          "Add C0402_0.55MM_HD 'C1' R0 (0 0);",
                          "Value C1 0.1" + kMicro + "F;",
                          "Add C0402 'C45A' R0 (0 0);",
                          "Value C45A CL05B104KB54PNC;",
                          "Add MICROMOD-CARD--M2--2 'J1' R0 (0 0);",
                          "Value J1 Micromod 2222 Card Edge Finger;",
                          "Add GT-USB-7082B 'J5_4' R0 (0 0);",
                          "Value J5_4 GT-USB-7082B;",
                          "Add SM10B-SRSS-TB 'PX4-DEBUG' R0 (0 0);",
                          "Value PX4-DEBUG JST (JAPAN SOLDERLESS TERMINAL;",
                          "Add JST_SM04B-GHS-TB(LF) 'TARGET SW' R0 (0 0);",
                          "Value 'TARGET SW' SM04B-GHS-TB(LF)(SN)-;",
                          "Add TP_SMT_25_MIL_ROUND 'TP1' R0 (0 0);",
                          "Value TP1 ;",
                          "Add 'LBGA256 16X16 1700X1' 'U19' R0 (0 0);",
                          "Value U19 LPC43S57JET256E;",
                          "Add cricket-node-templat 'U1_1' R0 (0 0);",
                          "Value U1_1 cricket-node-testpoint-placeme;",
                          "Add '10 MSOP' 'U4' R0 (0 0);",
                          "Value U4 ISL3176EIUZ-T;",
                          "Add XBEE3_CELLULAR_PLACE 'XBEE_GUID' R0 (0 0);",
                          "Value XBEE_GUID XBEE3 Placement Guide;",
                      }));
  EXPECT_EQ(services.log, LogWithLayout("Report layout : Wide"));
}

// In the wide layout a pad name such as SH1 or AA24 is the pin number itself. For a comma list or
// an empty number the pin name is looked up in the pin definitions, and the user is asked only if
// it is not there.
TEST_F(ReportFormatTest, NamedPadsStandAsTheyAreCommaListsAndEmptyFieldsGoByPinName) {
  WriteSettings({"Rotation=R0"});
  WriteLibraryMap({MapLine("GT-USB-7082B", "CONN"), MapLine("JST_SM04B-GHS-TB(LF)", "CONN")});
  // The key is the type, a tilde and the form; the two are equal for this part. VBUS and SHIELD
  // are defined but GND is left out, so that exactly one of the pins of J5_4 leads to a prompt.
  WritePinDefinitions({PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "VBUS", "4"),
                       PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "SHIELD", "13")});
  // U1, U19, U5, SW1 and C45A have pins here but no component line. That is enough for them,
  // because a pad name or a plain number needs neither type nor form. J5_4 must be listed, since
  // its definitions are found through both.
  WriteReport(WideReport(
      {
          "GT-USB-7082B                    J5_4           GT-USB-7082B",
          "SM04B-GHS-TB(LF)(SN)-           TARGET SW      JST_SM04B-GHS-TB(LF)(SN)-",
      },
      {
          "[00329] VBUS_4",
          "        J5_4       A4,B4,A VBUS           PASSIVE     GT-USB-7082B",
          "        J5_4               SHIELD         PASSIVE     GT-USB-7082B",
          "",
          "[00001] GND",
          "        J5_4       A12,B12 GND            PASSIVE     GT-USB-7082B",
          "        TARGET SW  SH1     SHIELD         POWER       SM04B-GHS-TB(LF)(SN)-",
          "        TARGET SW  4       4              PASSIVE     SM04B-GHS-TB(LF)(SN)-",
          "        U1         EP0     PAD            PASSIVE     BQ79616PAPRQ1",
          "",
          "[00386] USB1_VBUS",
          "        U19        K14     P2_5/SGPIO14/CTI/O         LPC43S57JET256E",
          "        U5         AA24    SWDCLK         INPUT       NRF52840-QIAA-R",
          "        SW1        2P1     2P1            I/O         DSHP02TSGER",
          "        C45A       007                    PASSIVE     CL05B104KB54PNC",
      }));

  // The list holds the answers to the prompts; "12" is the pin number given for GND.
  EXPECT_EQ(Convert({"12"}), RunResult::kDone);

  // Only the comma list that the definitions lack is asked for.
  EXPECT_EQ(
      services.prompts,
      (std::vector<std::string>{"Enter PIN number: Pin 'GND' J5_4 (GT-USB-7082B GT-USB-7082B)"}));
  // The list A4,B4,A has become 4 and the empty number 13, both through the pin name, while
  // A12,B12 has become the answer 12. 007 keeps its zeros, so numbers are passed on as text. Pins
  // of parts without an Add command are still written to their signals.
  EXPECT_EQ(Script(), CrLf({
                          "Use CONN;",
                          "Add GT-USB-7082B 'J5_4' R0 (0 0);",
                          "Value J5_4 GT-USB-7082B;",
                          "Add JST_SM04B-GHS-TB(LF) 'TARGET SW' R0 (0 0);",
                          "Value 'TARGET SW' SM04B-GHS-TB(LF)(SN)-;",
                          "SIGNAL 'VBUS_4'",
                          "   'J5_4' '4'",
                          "   'J5_4' '13'",
                          "   ;",
                          "SIGNAL 'GND'",
                          "   'J5_4' '12'",
                          "   'TARGET SW' 'SH1'",
                          "   'TARGET SW' '4'",
                          "   'U1' 'EP0'",
                          "   ;",
                          "SIGNAL 'USB1_VBUS'",
                          "   'U19' 'K14'",
                          "   'U5' 'AA24'",
                          "   'SW1' '2P1'",
                          "   'C45A' '007'",
                          "   ;",
                      }));
  // Form and Type appear only where the pin had to be looked up, and UserInput only where the
  // answer came from a prompt. The save block follows because there is a new definition, and it
  // lists the whole set, old entries first.
  EXPECT_EQ(
      services.debug,
      (std::vector<std::string>{
          "GetPin : \"J5_4|A4,B4,A|VBUS\"  Form=\"GT-USB-7082B\"  Type=\"GT-USB-7082B\"  ->  4",
          "GetPin : \"J5_4||SHIELD\"  Form=\"GT-USB-7082B\"  Type=\"GT-USB-7082B\"  ->  13",
          "GetPin : \"J5_4|A12,B12|GND\"  Form=\"GT-USB-7082B\"  Type=\"GT-USB-7082B\"  "
          "UserInput  ->  12",
          "GetPin : \"TARGET SW|SH1|SHIELD\"  ->  SH1",
          "GetPin : \"TARGET SW|4|4\"  ->  4",
          "GetPin : \"U1|EP0|PAD\"  ->  EP0",
          "GetPin : \"U19|K14|P2_5/SGPIO14/CT\"  ->  K14",
          "GetPin : \"U5|AA24|SWDCLK\"  ->  AA24",
          "GetPin : \"SW1|2P1|2P1\"  ->  2P1",
          "GetPin : \"C45A|007|\"  ->  007",
          "Saving New Pin Definitions",
          "   " + PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "VBUS", "4"),
          "   " + PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "SHIELD", "13"),
          "   " + PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "GND", "12"),
          "Done Saving Pin Definitions",
      }));
  // The answer for GND is stored behind the two entries that were already there, under the same
  // key of type and form.
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "VBUS", "4"),
                                    PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "SHIELD", "13"),
                                    PinDefinitionLine("GT-USB-7082B~GT-USB-7082B", "GND", "12")}));
  EXPECT_EQ(services.log, LogWithLayout("Report layout : Wide"));
}

// AA24 is the touchstone: the wide layout would take it as the pin number, but here it must lead
// to the definition of SWDCLK and give 24. The three settings have to agree on script and debug
// text and may differ only in the layout line of the log.
TEST_F(ReportFormatTest, NarrowReportUnderAutoReadsExactlyAsUnderNarrow) {
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("AQFN73", "MCU")});
  // CLK has no definition and needs none, since its pin has the plain number 3. PRE is defined
  // because its number field is empty.
  WritePinDefinitions({PinDefinitionLine("NRF52840~AQFN73", "SWDCLK", "24"),
                       PinDefinitionLine("74LS74~DIP14", "PRE", "4")});
  WriteReport(
      Report({ComponentLine("74LS74", "U5", "DIP14"), ComponentLine("NRF52840", "U7", "AQFN73")},
             {"[00001] SWDCLK", PinLine("U7", "AA24", "SWDCLK"), PinLine("U5", "3", "CLK"),
              PinLine("U5", "", "PRE")}));
  // In the narrow layout a pad name is no number: the pin is looked up by its name.
  const std::string script = CrLf({
      "Use MCU;",
      "Add AQFN73 'U7' R0 (0 0);",
      "Value U7 NRF52840;",
      "Use TTL;",
      "Add DIP14 'U5' R0 (0 0);",
      "Value U5 74LS74;",
      "SIGNAL 'SWDCLK'",
      "   'U7' '24'",
      "   'U5' '3'",
      "   'U5' '4'",
      "   ;",
  });
  // No save block is expected at the end: both lookups find an existing definition, so nothing new
  // has to be stored.
  const std::vector<std::string> debug = {
      "GetPin : \"U7|AA24|SWDCLK\"  Form=\"AQFN73\"  Type=\"NRF52840\"  ->  24",
      "GetPin : \"U5|3|CLK\"  ->  3",
      "GetPin : \"U5||PRE\"  Form=\"DIP14\"  Type=\"74LS74\"  ->  4",
  };
  struct Row {
    const char* setting;
    const char* layout_line;
  };
  // The first two rows both end up as Auto, one without the setting and one with an empty value.
  // They expect no layout line, although the result is the same as under Narrow.
  const Row rows[] = {
      {"", ""}, {"ReportLayout=", ""}, {"ReportLayout=Narrow", "Report layout : Narrow"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    WriteSettings({"Rotation=R0", row.setting});

    EXPECT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), script);
    EXPECT_EQ(services.debug, debug);
    EXPECT_EQ(services.log, LogWithLayout(row.layout_line));
  }
}

// A layout named by the setting wins over the wide titles in the report. The misread fields are
// pinned down exactly, so that a change to the narrow columns or to their trimming shows up here.
TEST_F(ReportFormatTest, WideReportUnderNarrowReadsTheNarrowColumns) {
  WriteSettings({"Rotation=R0", "ReportLayout=Narrow"});
  // These are the packages as the narrow columns 41-60 find them. The wide package starts at
  // column 48, so 13 of its characters are left: C0402_0.55MM_ without HD. For TARGET SW, column
  // 41 also catches the W of the designator, which gives "W      JST_SM04B-GHS".
  WriteLibraryMap({MapLine("C0402_0.55MM_", "CAP"), MapLine("W      JST_SM04B-GHS", "CONN")});
  WriteReport(WideReport(
      {
          "0.1" + kMicro + "F                           C1             C0402_0.55MM_HD",
          "SM04B-GHS-TB(LF)(SN)-           TARGET SW      JST_SM04B-GHS-TB(LF)(SN)-",
      },
      {
          "[00001] GND",
          "        C1         1       1              PASSIVE     0.1" + kMicro + "F",
          "        TARGET SW  SH1     SHIELD         POWER       SM04B-GHS-TB(LF)(SN)-",
      }));

  // Only the SHIELD pin needs the answer 7. Its number field reads SHIEL, which is no number in
  // the narrow layout, whereas the C1 line happens to have a plain 1 in those columns.
  EXPECT_EQ(Convert({"7"}), RunResult::kDone);

  // Columns 31-40, 1-30 and 41-60 of the trimmed component line, kept as they stand; reference
  // 1-16, pin number 17-24 and pin name 25-40 of the pin line without its leading blanks.
  EXPECT_EQ(Parts(), (std::vector<std::string>{
                         Pad("CAP", 10) + "  C1      " + Pad("0.1" + kMicro + "F", 30) +
                             "       C0402_0.55MM_",
                         Pad("CONN", 10) + "  TARGET S" + Pad("SM04B-GHS-TB(LF)(SN)-", 30) +
                             "W      JST_SM04B-GHS",
                     }));
  // The brackets for type and form are empty because the pin's reference was read as "TARGET SW
  // SH1", and no component has that name.
  EXPECT_EQ(
      services.prompts,
      (std::vector<std::string>{"Enter PIN number: Pin 'D         POWER' TARGET SW  SH1 ( )"}));
  // The part and its pin go by different names in the script: Add has 'TARGET S' from the
  // component columns, while the signal has 'TARGET SW  SH1' from the pin columns.
  EXPECT_EQ(Script(), CrLf({
                          "Use CAP;",
                          "Add C0402_0.55MM_ 'C1' R0 (0 0);",
                          "Value C1 0.1" + kMicro + "F;",
                          "Use CONN;",
                          "Add 'W      JST_SM04B-GHS' 'TARGET S' R0 (0 0);",
                          "Value 'TARGET S' SM04B-GHS-TB(LF)(SN)-;",
                          "SIGNAL 'GND'",
                          "   'C1         1' '1'",
                          "   'TARGET SW  SH1' '7'",
                          "   ;",
                      }));
  // With type and form both empty, the new definition is saved under the bare key "~", together
  // with the misread pin name "D         POWER".
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"C1         1|1|PASSIV\"  ->  1",
                                "GetPin : \"TARGET SW  SH1|SHIEL|D         POWER\"  Form=\"\"  "
                                "Type=\"\"  UserInput  ->  7",
                                "Saving New Pin Definitions",
                                "   " + PinDefinitionLine("~", "D         POWER", "7"),
                                "Done Saving Pin Definitions",
                            }));
  // The log names the layout that was used, as set, and not the one that the title line would
  // suggest.
  EXPECT_EQ(services.log, LogWithLayout("Report layout : Narrow"));
}

}  // namespace
}  // namespace skelvane::testing
