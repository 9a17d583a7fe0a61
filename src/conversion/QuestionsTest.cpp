// The prompts' answer rules, the lists of pads in a wide pin field, and the one-line context of a
// question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/PadLists.h"
#include "conversion/Questions.h"

namespace skelvane::testing {
namespace {

// A list counts as cut once it fills the field's 7 characters, even if its last pad looks
// complete: "A12,B12" is cut, "A1,B2" is whole. "2," is neither, being too short to have been cut
// yet ending in a comma. A single pad without a comma is no list at all.
TEST(PadLists, WholeListsAreShorterThanTheFieldCutOnesFillIt) {
  struct Row {
    std::string field;
    bool whole;
    bool cut;
  } rows[] = {
      {"2,74", true, false},      {"2,4", true, false},       {"A1,B2", true, false},
      {"1,2,3", true, false},     {"$1F,2", true, false},     {"A4,B4,A", false, true},
      {"1,7,33,", false, true},   {"A12,B12", false, true},   {"2,", false, false},
      {",2", false, false},       {"1,,2", false, false},     {"1,-", false, false},
      {"2", false, false},        {"AA24", false, false},     {"", false, false},
      {"1.2,3", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsWholePadList(row.field), row.whole) << row.field;
    EXPECT_EQ(IsCutPadList(row.field), row.cut) << row.field;
  }
}

// Blanks on either side of a comma are dropped, and a field without a comma is handed over as one
// pad.
TEST(PadLists, EachPadInOrderTrimmed) {
  std::vector<std::string> pads;
  EachPad("A4, B4 ,7", [&pads](std::string_view pad) { pads.emplace_back(pad); });
  EXPECT_EQ(pads, (std::vector<std::string>{"A4", "B4", "7"}));
  pads.clear();
  EachPad("12", [&pads](std::string_view pad) { pads.emplace_back(pad); });
  EXPECT_EQ(pads, (std::vector<std::string>{"12"}));
}

// "\xB5" and "F" are separate literals because the hex escape would otherwise swallow the F. The
// row with a NUL gives its length, as the string would else end at "A" and be accepted.
TEST(AcceptLibraryAnswer, EmptyAndControlBytesAreRefusedBlanksPass) {
  struct Row {
    std::string answer;
    bool accepted;
  } rows[] = {
      {"TTL", true},         {"  ", true},           {"mcu_nxp_lib", true}, {"\xB5" "F", true},
      {"", false},           {"TT\tL", false},       {"TTL\r", false},      {std::string("A\0B", 3), false},
      {"\x7F", false},       {"\x1B[31m", false},
  };
  for (const Row& row : rows) {
    // A fresh reason for each row: an accepted answer does not touch it, so text left from the row
    // before would fail the check below.
    std::string reason;
    EXPECT_EQ(AcceptLibraryAnswer(row.answer, &reason), row.accepted) << row.answer;
    EXPECT_EQ(reason.empty(), row.accepted) << row.answer;
  }
}

// The rows mark the borders between the three rules. "$1F" is hexadecimal and stored as 31;
// 2147483648 is one more than a 32-bit integer holds and has no letter, so it is refused even
// where pads are allowed. "A4,B4" fails when only names are allowed, and "1," fails because its
// last pad is empty.
TEST(AcceptPinAnswer, IntegersAlwaysPadNamesAndListsWhereTheQuestionTakesThem) {
  struct Row {
    std::string answer;
    bool pad_names, pad_lists;
    std::string number;  // empty: refused
  } rows[] = {
      {"3", false, false, "3"},          {"007", false, false, "7"},
      {" 12", false, false, "12"},       {"$1F", false, false, "31"},
      {"-2", false, false, "-2"},        {"", false, false, ""},
      {"3 ", false, false, ""},          {"AA24", false, false, ""},
      {"2,74", false, false, ""},        {"2147483648", true, true, ""},
      {"aa24", true, false, "AA24"},     {"A4,B4", true, false, ""},
      {"a4, b4 ,A5", true, true, "A4,B4,A5"}, {"1,007,33", true, true, "1,7,33"},
      {"A4", true, true, "A4"},          {"1,", true, true, ""},
      {"A-4", true, true, ""},
  };
  for (const Row& row : rows) {
    ShortText number;
    std::string reason;
    bool accepted = AcceptPinAnswer(row.answer, row.pad_names, row.pad_lists, &number, &reason);
    EXPECT_EQ(accepted, !row.number.empty()) << row.answer;
    // The number is compared only after an acceptance, since a refusal writes nothing to it.
    if (accepted) {
      EXPECT_EQ(number.str(), row.number) << row.answer;
    }
    EXPECT_EQ(reason.empty(), accepted) << row.answer;
  }
}

// The kind stays at its default, kLibrary. The parts are C1, C2 and so on, all with the value
// 100n, so the expected lengths are easy to count.
QuestionContext LibraryQuestion(int parts, std::int32_t number, std::int32_t count) {
  QuestionContext q;
  q.package = "0402";
  q.number = number;
  q.count = count;
  for (int i = 1; i <= parts; ++i) q.parts.push_back({"C" + std::to_string(i), "100n"});
  return q;
}

TEST(ContextNote, AsManyPartsAsFitThenHowManyMore) {
  EXPECT_EQ(ContextNote(LibraryQuestion(2, 3, 61), 80),
            "3 of 61, used by 2 parts: C1 (100n), C2 (100n)");
  // Each part takes 11 bytes; the tail is kept room for.
  EXPECT_EQ(ContextNote(LibraryQuestion(30, 1, 2), 70),
            "1 of 2, used by 30 parts: C1 (100n), C2 (100n), C3 (100n) and 27 more");
  // The counts take 24 bytes, three parts 33 and the tail 12, which makes 69. A fourth part would
  // need 80.
  EXPECT_LE(ContextNote(LibraryQuestion(30, 1, 2), 70).size(), 70u);
  // The first part is always named, however narrow the line.
  EXPECT_EQ(ContextNote(LibraryQuestion(3, 1, 1), 5), "1 of 1, used by 3 parts: C1 (100n) and 2 more");
  QuestionContext no_value = LibraryQuestion(1, 2, 2);
  no_value.parts[0].value.clear();
  // A single part drops the "used by" text, and an empty value drops its brackets.
  EXPECT_EQ(ContextNote(no_value, 80), "2 of 2: C1");
  // The suggestion ends the line, and the parts make room for it.
  QuestionContext suggested = LibraryQuestion(30, 1, 2);
  suggested.suggestion = "C";
  suggested.why = "in the catalogue under C";
  // The suggestion takes 40 of the 100 bytes. In the remaining 60, two parts with their tail need
  // 58, and a third would need 69.
  EXPECT_EQ(ContextNote(suggested, 100),
            "1 of 2, used by 30 parts: C1 (100n), C2 (100n) and 28 more; suggested C (in the "
            "catalogue under C)");
  // A reason without a suggestion stands alone after the semicolon, without the word "suggested".
  QuestionContext choices = LibraryQuestion(1, 1, 1);
  choices.why = "in the catalogue under R, RESC";
  EXPECT_EQ(ContextNote(choices, 80), "1 of 1: C1 (100n); in the catalogue under R, RESC");
  EXPECT_EQ(ContextNote(ConfirmQuestion("0402", "CPNN"), 80), "CPNN is not one of your libraries");
}

TEST(ContextNote, PinQuestionsShowTheReportsPinField) {
  // The field is exactly 7 characters long and so counts as a cut list, which is what turns
  // pad_lists on.
  QuestionContext cut = PinQuestion(ReportLayout::kWide, "GT-USB", "GT-USB", "VBUS", "j5_4",
                                    "A4,B4,A");
  EXPECT_EQ(ContextNote(cut, 80), "pin field A4,B4,A");
  EXPECT_TRUE(cut.pad_names);
  EXPECT_TRUE(cut.pad_lists);
  EXPECT_EQ(cut.parts[0].reference, "J5_4");
  QuestionContext empty = PinQuestion(ReportLayout::kWide, "T", "F", "CLK", "U1", "");
  EXPECT_EQ(ContextNote(empty, 80), "");
  EXPECT_FALSE(empty.pad_lists);
  // The same cut field in the narrow layout: the layout rules out both pad names and lists,
  // whatever the field holds.
  QuestionContext narrow = PinQuestion(ReportLayout::kNarrow, "T", "F", "CLK", "U1", "A4,B4,A");
  EXPECT_FALSE(narrow.pad_names);
  EXPECT_FALSE(narrow.pad_lists);
}

// Eight characters just fit the short column. " mcu nxp lib " is trimmed first and then cut, so
// the stored name ends in a blank, which the note shows too. Blanks alone are accepted as an empty
// name and give no note.
TEST(StoredLibraryName, UpperCasedTrimmedAndCutUnlessNamesAreLong) {
  struct Row {
    std::string answer, stored, long_stored, note;
  } rows[] = {
      {"ttl", "TTL", "TTL", ""},
      {"  opamp  ", "OPAMP", "OPAMP", ""},
      {"abcdefgh", "ABCDEFGH", "ABCDEFGH", ""},
      {"mcu_nxp_lib", "MCU_NXP_", "MCU_NXP_LIB", "kept as MCU_NXP_"},
      {" mcu nxp lib ", "MCU NXP ", "MCU NXP LIB", "kept as MCU NXP "},
      {"   ", "", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(StoredLibraryName(row.answer, false).str(), row.stored) << row.answer;
    EXPECT_EQ(StoredLibraryName(row.answer, true).str(), row.long_stored) << row.answer;
    // A default context is a library question, so the note goes through the library rule.
    EXPECT_EQ(StoredNote(QuestionContext(), row.answer, false), row.note) << row.answer;
    EXPECT_EQ(StoredNote(QuestionContext(), row.answer, true), "") << row.answer;
  }
}

TEST(QuestionKey, ComparesAsTheLookUpsCompare) {
  EXPECT_EQ(QuestionKey(QuestionKind::kPin, " sot-23", "bc547 ", "Base"),
            QuestionKey(QuestionKind::kPin, "SOT-23", "BC547", "BASE"));
  // These two differ only in the type, so an answer for one transistor must not serve another in
  // the same package.
  EXPECT_NE(QuestionKey(QuestionKind::kPin, "SOT23", "BC547", "B"),
            QuestionKey(QuestionKind::kPin, "SOT23", "BC548", "B"));
  // With type and pin empty, only the kind tells these keys apart.
  EXPECT_NE(QuestionKey(QuestionKind::kLibrary, "SOT23", "", ""),
            QuestionKey(QuestionKind::kPin, "SOT23", "", ""));
}

}  // namespace
}  // namespace skelvane::testing
