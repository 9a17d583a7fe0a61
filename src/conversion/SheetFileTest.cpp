// The resolution sheet's text: its fields escaped and back, the sheet written, and the lines
// that are no row reported with their numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/SheetFile.h"

namespace skelvane::testing {
namespace {

TEST(SheetFields, EscapesReadBackToTheSameText) {
  struct Row {
    std::string text, escaped;
  } rows[] = {
      {"SOT-23", "SOT-23"},       {"a\tb", "a\\tb"},        {"\r\n", "\\r\\n"},
      {"C:\\lib", "C:\\\\lib"},   {"\\t", "\\\\t"},         {"", ""},
      {"R 1, R2", "R 1, R2"},     {"\xB5" "F", "\xB5" "F"},
  };
  // Each pair is checked both ways. The text of a backslash and a t must gain a second backslash,
  // or it would read back as a tab. The literal "\xB5" "F" is in two parts because F is a hex
  // digit and would be taken into the escape.
  for (const Row& row : rows) {
    EXPECT_EQ(EscapeField(row.text), row.escaped) << row.text;
    std::string back;
    EXPECT_TRUE(UnescapeField(row.escaped, &back)) << row.escaped;
    EXPECT_EQ(back, row.text) << row.escaped;
  }
  std::string back;
  // A backslash with nothing after it, an unknown letter, a capital T and a blank: the escapes are
  // matched exactly.
  for (std::string bad : {"a\\", "\\x", "\\T", "\\ "}) {
    EXPECT_FALSE(UnescapeField(bad, &back)) << bad;
  }
}

// Between them the rows hold a reference with a blank inside, a real tab in a package, and one row
// with an answer and one without. The first relies on kLibrary being the default kind.
std::vector<SheetRow> TwoRows() {
  SheetRow library;
  library.package = "SOT-23";
  library.references = {"Q1", "TARGET SW"};
  library.suggestion = "TRANS";
  library.why = "like package SOT23";
  SheetRow pin;
  pin.kind = QuestionKind::kPin;
  pin.package = "DIP\t14";
  pin.type = "74LS74";
  pin.pin = "CLK";
  pin.references = {"U5"};
  pin.answer = "3";
  return {library, pin};
}

TEST(WriteSheet, HeaderThenOneEscapedLinePerRow) {
  // The library line ends in a tab because its answer is empty; the tab in DIP 14 comes out as a
  // backslash and a t.
  EXPECT_EQ(WriteSheet(TwoRows()),
            "kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer\n"
            "library\tSOT-23\t\t\tQ1, TARGET SW\tTRANS\tlike package SOT23\t\n"
            "pin\tDIP\\t14\t74LS74\tCLK\tU5\t\t\t3\n");
}

TEST(ReadSheet, ReadsWhatWriteSheetWritesWithCommentsAndCrLf) {
  std::string text = "# made by hand\r\n" + WriteSheet(TwoRows()) + "\n# the end\n";
  std::vector<SheetRow> rows;
  std::string error;
  ASSERT_TRUE(ReadSheet(text, &rows, &error)) << error;
  // Compares the rows by their written text, which leaves out the line numbers; those are checked
  // below.
  EXPECT_EQ(WriteSheet(rows), WriteSheet(TwoRows()));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].line, 3);
  EXPECT_EQ(rows[1].line, 4);
  EXPECT_EQ(rows[0].references, (std::vector<std::string>{"Q1", "TARGET SW"}));
}

TEST(ReadSheet, TheFirstLineThatIsNoRowIsReportedWithItsNumber) {
  const std::string header(kSheetHeader);
  struct Row {
    std::string text, error;
  } rows[] = {
      {"", "1: the header line must come first: " + EscapeField(kSheetHeader)},
      {"# only a comment\n", "1: the header line must come first: " + EscapeField(kSheetHeader)},
      {"kind\tpackage\n", "1: the header line must come first: " + EscapeField(kSheetHeader)},
      {header + "\nlibrary\tSO8\t\t\t\t\t\n", "2: 8 fields expected, found 7"},
      {header + "\n\nlibrary\tSO8\t\t\t\t\t\tX\tY\n", "3: 8 fields expected, found 9"},
      {header + "\nLibrary\tSO8\t\t\t\t\t\tX\n", "2: the kind must be library or pin"},
      {header + "\nlibrary\tSO8\tLM358\t\t\t\t\tX\n", "2: a library row has no type and no pin"},
      {header + "\npin\tSO8\tLM358\tOUT\t\t\t\t1\\\n",
       "2: a backslash must be followed by t, r, n or a backslash"},
      {header + "\nlibrary\tso8\t\t\t\t\t\tX\n#\nlibrary\tSO8 \t\t\t\t\t\tY\n",
       "4: answered already on line 2"},
  };
  for (const Row& row : rows) {
    std::vector<SheetRow> sheet;
    std::string error;
    EXPECT_FALSE(ReadSheet(row.text, &sheet, &error)) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
  // The same question twice is fine while at most one row answers it.
  std::vector<SheetRow> sheet;
  std::string error;
  // The first row has no answer and is never entered as answered, so the second does not clash
  // with it.
  EXPECT_TRUE(ReadSheet(header + "\nlibrary\tSO8\t\t\t\t\t\t\nlibrary\tSO8\t\t\t\t\t\tX\n", &sheet,
                        &error))
      << error;
}

}  // namespace
}  // namespace skelvane::testing
