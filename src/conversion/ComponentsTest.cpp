// The component pass: reading the component section into PartsDb, the library of every package
// from the library map or the user, the rewritten map, and the sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Components.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "support/FileSystem.h"

namespace skelvane::testing {
namespace {

using ComponentsTest = ConversionFixture;

// A finished PartRecord: library, reference, type and form in columns 1, 11, 21 and 51.
std::string Record(std::string_view library, std::string_view reference, std::string_view type,
                   std::string_view form) {
  // The four fields stand side by side with no separator, 10 + 10 + 30 + 20 = 70 characters. A
  // reference of 10 or a type of 30 characters therefore runs straight into the next field, and
  // only the column tells them apart.
  return Pad(library, 10) + Pad(reference, 10) + Pad(type, 30) + Pad(form, 20);
}

TEST_F(ComponentsTest, ComponentLinesBecomeRecordsOfFixedColumns) {
  // This rotation turns up as R0 between the reference and "(0 0)" in each Add line below. The
  // tests with empty settings expect nothing there, which leaves two blanks in a row.
  WriteSettings({"Rotation=R0"});
  // The third form has exactly 20 characters, the width of the form column. The report gives it
  // with 23, so it is found in the map only once it has been cut to ABCDEFGHIJKLMNOPQRST.
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("0805", "PASSIVE"),
                   MapLine("ABCDEFGHIJKLMNOPQRST", "LONG")});
  WriteReport(Report(
      {
          ComponentLine("74LS00", "U1", "DIP14"),
          // Indented: the columns count from the first non-blank character.
          "  " + ComponentLine("74LS04", "U2", "DIP14"),
          // Inner blanks and the case of the report are kept.
          ComponentLine("10k 1%", "r1", "0805"),
          // Fields that fill their columns, and a form cut at 20 characters.
          ComponentLine("HIGH-SPEED QUAD COMPARATOR 300", "CONN_12345", "ABCDEFGHIJKLMNOPQRSTUVW"),
      },
      {}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  // The report lists U1, U2, r1, CONN_12345. The sort puts LONG before PASSIVE before TTL, so the
  // last component read becomes the first record.
  EXPECT_EQ(
      Parts(),
      (std::vector<std::string>{
          Record("LONG", "CONN_12345", "HIGH-SPEED QUAD COMPARATOR 300", "ABCDEFGHIJKLMNOPQRST"),
          Record("PASSIVE", "r1", "10k 1%", "0805"),
          Record("TTL", "U1", "74LS00", "DIP14"),
          Record("TTL", "U2", "74LS04", "DIP14"),
      }));
  // A Use line comes only where the library changes: U2 follows U1 in TTL without a second one.
  // Each part gives an Add line and then its Value line, and the inner blank of "10k 1%" is kept.
  EXPECT_EQ(Script(), CrLf({
                          "Use LONG;",
                          "Add ABCDEFGHIJKLMNOPQRST 'CONN_12345' R0 (0 0);",
                          "Value CONN_12345 HIGH-SPEED QUAD COMPARATOR 300;",
                          "Use PASSIVE;",
                          "Add 0805 'r1' R0 (0 0);",
                          "Value r1 10k 1%;",
                          "Use TTL;",
                          "Add DIP14 'U1' R0 (0 0);",
                          "Value U1 74LS00;",
                          "Add DIP14 'U2' R0 (0 0);",
                          "Value U2 74LS04;",
                      }));
  // No prompt at all means that the cut form was looked up in the map too, not the 23 characters
  // of the report.
  EXPECT_TRUE(services.prompts.empty());
}

TEST_F(ComponentsTest, ComponentSectionBoundaries) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> references;  // of the records read, in order
  };
  // Both lines have the same type and form, so the reference alone tells the records apart and the
  // loop can build each expected record from it.
  const std::string u1 = ComponentLine("74LS00", "U1", "DIP14");
  const std::string u2 = ComponentLine("74LS00", "U2", "DIP14");
  // The last row lists U2 before U1 but expects U1 first, because the records are compared after
  // the sort.
  const std::vector<Row> rows = {
      {"a blank line right after the marker ends the section",
       {"<<< COMPONENT LIST >>>", "", u1},
       {}},
      {"no marker at all", {"Wire List", u1, u2}, {}},
      {"lines before the marker are not components", {u2, "<<< COMPONENT LIST >>>", u1}, {"U1"}},
      {"the marker in any case and with blanks around", {"  <<< component List >>>  ", u1}, {"U1"}},
      {"a marker with an inner blank more is no marker", {"<<<  COMPONENT LIST >>>", u1}, {}},
      {"a line of blanks ends the section", {"<<< COMPONENT LIST >>>", u1, "     ", u2}, {"U1"}},
      {"the wire marker ends the section",
       {"<<< COMPONENT LIST >>>", u1, "<<< Wire List >>>", u2},
       {"U1"}},
      {"a section at the end of the file", {"<<< COMPONENT LIST >>>", u2, u1}, {"U1", "U2"}},
  };
  // Settings and map are written once and serve every row; only the report is replaced. DIP14 is
  // in the map, so no row needs an answer to a prompt.
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteReport(CrLf(row.lines));

    // A report without components is still a finished run, not a failed one.
    EXPECT_EQ(Convert(), RunResult::kDone);

    std::vector<std::string> records;
    for (const std::string& reference : row.references) {
      records.push_back(Record("TTL", reference, "74LS00", "DIP14"));
    }
    EXPECT_EQ(Parts(), records);
    // With no parts, the log goes from "No Parts found." straight to "Done.". The fifth row comes
    // after two rows that placed U1, so its empty script also shows that no text of an earlier
    // round is left.
    if (row.references.empty()) {
      EXPECT_EQ(services.log,
                (std::vector<std::string>{"Output File Name : " + ScriptName(),
                                          "Loading components ", "No Parts found.", "Done."}));
      EXPECT_EQ(Script(), "");
    } else {
      EXPECT_EQ(services.log, DoneLog());
    }
  }
}

// There is no library map here, so the library has to come from the user. The first part, dip14,
// causes the prompt, and DIP14 and Dip14 then use the library learned from its answer.
TEST_F(ComponentsTest, EachFormIsAskedForOnceWhateverItsCase) {
  WriteSettings({});
  WriteReport(
      Report({ComponentLine("74LS00", "U1", "dip14"), ComponentLine("74LS04", "U2", "DIP14"),
              ComponentLine("74LS08", "U3", "Dip14")},
             {}));

  // The blanks must go before the cut: "ttl_parts_lib" cut to 8 gives TTL_PART, while cutting the
  // untrimmed answer would leave only "ttl_pa" after its two leading blanks.
  EXPECT_EQ(Convert({"  ttl_parts_lib  "}), RunResult::kDone);

  EXPECT_EQ(services.prompts, std::vector<std::string>{"Enter Library: Component : DIP14"});
  // The library is upper-cased, trimmed and cut to 8 characters; the forms keep their case in
  // the records and the script.
  EXPECT_EQ(Parts(), (std::vector<std::string>{Record("TTL_PART", "U1", "74LS00", "dip14"),
                                               Record("TTL_PART", "U2", "74LS04", "DIP14"),
                                               Record("TTL_PART", "U3", "74LS08", "Dip14")}));
  EXPECT_EQ(Script(), CrLf({"Use TTL_PART;", "Add dip14 'U1'  (0 0);", "Value U1 74LS00;",
                            "Add DIP14 'U2'  (0 0);", "Value U2 74LS04;", "Add Dip14 'U3'  (0 0);",
                            "Value U3 74LS08;"}));
  // A missing map is created with what was learned.
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("DIP14", "TTL_PART")}));
  EXPECT_EQ(services.log, DoneLog());
}

TEST_F(ComponentsTest, LibraryPromptRepeatsUntilTheAnswerIsNotEmpty) {
  // Cancelled prompts give the empty text and ask again; blanks pass and give an empty library.
  WriteSettings({});
  WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14")}, {}));

  // Three answers make three prompts. The third ends the loop because it is tested as typed; it
  // becomes empty only when it is trimmed afterwards.
  EXPECT_EQ(Convert({"", "", "   "}), RunResult::kDone);

  EXPECT_EQ(services.prompts, std::vector<std::string>(3, "Enter Library: Component : DIP14"));
  // An empty library leaves the first 10 columns blank, so the reference still starts in column
  // 11.
  EXPECT_EQ(Parts(), std::vector<std::string>{Record("", "U1", "74LS00", "DIP14")});
  // A blank library gives no Use line, and the script starts with the Add line.
  EXPECT_EQ(Script(), CrLf({"Add DIP14 'U1'  (0 0);", "Value U1 74LS00;"}));
  // The entry is written with blanks in place of a library. Such a line does not count when a map
  // is read, as the TSSOP20 line of the next test shows.
  EXPECT_EQ(LibraryMap(), CrLf({Pad("DIP14", 20)}));
}

TEST_F(ComponentsTest, LibraryMapIsRewrittenReadEntriesFirstThenNewOnes) {
  WriteSettings({});
  // Of these nine lines three name no library and are dropped. The other six are kept, and the two
  // forms learned from the prompts make a map of eight lines.
  WriteLibraryMap({
      MapLine("so8", "linear"),
      "DIP14",                                 // a form alone: ignored, so DIP14 is asked for
      Pad("TSSOP20", 20),                      // blanks after the form do not count
      "TSSOP20-ALTERNATE-XX",                  // 20 characters: still no library
      "SOIC-WIDE-BODY-16PINW",                 // 21 characters: the form, then library W
      "   " + MapLine("0805", "pass") + "  ",  // read trimmed
      MapLine("TO92", "discretelib"),          // the library is read to 8 characters
      MapLine("SO8", "other"),                 // a later entry of a known form is kept, unused
      MapLine("SOT23", "DISCRETE"),
  });
  // DIP14 comes twice, in U1 and U4, but takes only one of the two answers. U2 matches both SO8
  // entries and gets LINEAR, from the earlier one.
  WriteReport(
      Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("LM358", "U2", "so8"),
              ComponentLine("1K", "R1", "0805"), ComponentLine("2N2222", "Q1", "TO92"),
              ComponentLine("74HC595", "U3", "tssop20"), ComponentLine("74LS04", "U4", "DIP14")},
             {}));

  EXPECT_EQ(Convert({"ttl", "cmos"}), RunResult::kDone);

  EXPECT_EQ(services.prompts, (std::vector<std::string>{"Enter Library: Component : DIP14",
                                                        "Enter Library: Component : TSSOP20"}));
  EXPECT_EQ(LibraryMap(), CrLf({
                              MapLine("SO8", "LINEAR"),
                              MapLine("SOIC-WIDE-BODY-16PIN", "W"),
                              MapLine("0805", "PASS"),
                              MapLine("TO92", "DISCRETE"),
                              MapLine("SO8", "OTHER"),
                              MapLine("SOT23", "DISCRETE"),
                              MapLine("DIP14", "TTL"),
                              MapLine("TSSOP20", "CMOS"),
                          }));
  EXPECT_EQ(Parts(), (std::vector<std::string>{
                         Record("CMOS", "U3", "74HC595", "tssop20"),
                         Record("DISCRETE", "Q1", "2N2222", "TO92"),
                         Record("LINEAR", "U2", "LM358", "so8"),
                         Record("PASS", "R1", "1K", "0805"),
                         Record("TTL", "U1", "74LS00", "DIP14"),
                         Record("TTL", "U4", "74LS04", "DIP14"),
                     }));
  // The exact listing shows that rewriting the map leaves no further file in the folder.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf", "board.net"}));
}

TEST_F(ComponentsTest, MapThatKnowsEveryFormIsNotRewritten) {
  // The file keeps its LF line ends and its ignored line, which a rewrite would change.
  WriteSettings({});
  // The entries are in lower case and the last line has no line end, so a rewrite would show in
  // these as well.
  const std::string map = MapLine("dip14", "ttl") + "\n" + "ignored\n" + MapLine("0805", "pass");
  WriteFile(tmp.File("SKELVANE.ldf"), map);
  WriteReport(
      Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("1K", "R1", "0805")}, {}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_TRUE(services.prompts.empty());
  // The text is compared as a whole. The libraries are upper-cased for the records only, as "Use
  // PASS;" below shows, and the map keeps "pass".
  EXPECT_EQ(LibraryMap(), map);
  EXPECT_EQ(Script(), CrLf({"Use PASS;", "Add 0805 'R1'  (0 0);", "Value R1 1K;", "Use TTL;",
                            "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;"}));
}

TEST_F(ComponentsTest, RecordsAreSortedByTheirWholeTextLibraryFirst) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("0805", "PASSIVE"), MapLine("TO92", "ANALOG")});
  // The libraries are mixed on purpose: in report order they change from TTL to PASSIVE, ANALOG,
  // TTL and PASSIVE, five groups where the sorted script needs three Use lines. U3 comes twice,
  // with 74LS32 first.
  WriteReport(Report({ComponentLine("74LS00", "U2", "DIP14"),
                      ComponentLine("74LS04", "U10", "DIP14"), ComponentLine("10K", "R1", "0805"),
                      ComponentLine("2N2222", "Q1", "TO92"), ComponentLine("74LS32", "U3", "DIP14"),
                      ComponentLine("74LS08", "U3", "DIP14"), ComponentLine("1K", "R10", "0805")},
                     {}));

  // In the padded columns R1 sorts before R10 because the blank after R1 is lower than the digit
  // 0. U10 and U2 differ earlier, at 1 against 2.
  EXPECT_EQ(Convert(), RunResult::kDone);

  // Byte order: U10 before U2, and equal references by their type.
  EXPECT_EQ(Parts(), (std::vector<std::string>{
                         Record("ANALOG", "Q1", "2N2222", "TO92"),
                         Record("PASSIVE", "R1", "10K", "0805"),
                         Record("PASSIVE", "R10", "1K", "0805"),
                         Record("TTL", "U10", "74LS04", "DIP14"),
                         Record("TTL", "U2", "74LS00", "DIP14"),
                         Record("TTL", "U3", "74LS08", "DIP14"),
                         Record("TTL", "U3", "74LS32", "DIP14"),
                     }));
  // The script follows the order of the records, and a reference that comes twice is not merged:
  // both U3 parts get their own Add and Value lines.
  EXPECT_EQ(Script(), CrLf({
                          "Use ANALOG;",
                          "Add TO92 'Q1'  (0 0);",
                          "Value Q1 2N2222;",
                          "Use PASSIVE;",
                          "Add 0805 'R1'  (0 0);",
                          "Value R1 10K;",
                          "Add 0805 'R10'  (0 0);",
                          "Value R10 1K;",
                          "Use TTL;",
                          "Add DIP14 'U10'  (0 0);",
                          "Value U10 74LS04;",
                          "Add DIP14 'U2'  (0 0);",
                          "Value U2 74LS00;",
                          "Add DIP14 'U3'  (0 0);",
                          "Value U3 74LS08;",
                          "Add DIP14 'U3'  (0 0);",
                          "Value U3 74LS32;",
                      }));
}

}  // namespace
}  // namespace skelvane::testing
