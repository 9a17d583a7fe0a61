// The resolution sheet in a run: the questions of a check in the order a run asks them,
// answers taken from a sheet as if typed, and pins with several pads in a wide report.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ResolutionSheet.h"

namespace skelvane::testing {
namespace {

// The fake services record the context of each question.
using ContextServices = FakeServices;

// The constructor's files leave four questions in this order: the libraries of SO8 and SOT23, then
// pin CLK of 74LS74 and pin OUT of LM358. Tests index their rows by that order, so changing the
// files shifts them.
class ResolutionSheetTest : public ConversionFixture {
 protected:
  // Two packages the map lacks (SO8 twice, in two spellings), one it has; two named pins to ask,
  // one of them on two parts, and one the definitions know.
  ResolutionSheetTest() {
    WriteSettings({"Rotation=R0"});
    // The map has SOT-23 while the report says sot23, so that package is asked about but gets
    // TRANS as a suggestion.
    WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("SOT-23", "TRANS")});
    // D is known for the same type and package as in the report and is not asked. OUT is known for
    // DIP8 but the report has LM358 in SO8, so it is asked, with 1 suggested.
    WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "D", "2"),
                         PinDefinitionLine("LM358~DIP8", "OUT", "1")});
    // CLK and clk on U5 and U6 make one question with two references. Pin B of Q1 comes with its
    // number 2, so it raises none.
    WriteReport(Report(
        {ComponentLine("LM358", "U7", "SO8"), ComponentLine("74LS74", "U5", "DIP14"),
         ComponentLine("BC547", "Q1", "sot23"), ComponentLine("74LS74", "U6", "DIP14"),
         ComponentLine("LM358", "U8", "so8")},
        {"[00001] N1", PinLine("U5", "", "CLK"), PinLine("U7", "", "OUT"), PinLine("U6", "", "clk"),
         PinLine("U6", "", "D"), PinLine("Q1", "2", "B"), PinLine("U8", "", "OUT")}));
  }

  // Everything a run leaves: the names in the directory and the bytes of the three outputs.
  std::vector<std::string> Outputs() const {
    // The names vary in number, so the databases come last in a fixed order: the library map is
    // the last entry but one, the pin definitions the last.
    std::vector<std::string> outputs = Listing();
    outputs.insert(outputs.end(), {Script(), LibraryMap(), PinDefinitions()});
    return outputs;
  }

  std::vector<SheetRow> Check() {
    state.InputFileName = tmp.File("board.net");
    std::vector<SheetRow> rows;
    EXPECT_TRUE(CheckConversion(state, &rows));
    return rows;
  }
};

TEST_F(ResolutionSheetTest, CheckListsTheQuestionsInTheOrderAskedAndWritesNothing) {
  std::vector<std::string> before = Outputs();

  std::vector<SheetRow> rows = Check();

  EXPECT_EQ(Outputs(), before);
  // The fields are kind, package, type, pin, references, suggestion, why and answer. The why of
  // SOT23 joins the suggestion's reason and the part count with a semicolon.
  EXPECT_EQ(WriteSheet(rows),
            std::string(kSheetHeader) + "\n" +
                "library\tSO8\t\t\tU7, U8\t\tused by 2 parts\t\n"
                "library\tSOT23\t\t\tQ1\tTRANS\tlike package SOT-23; used by 1 part\t\n"
                "pin\tDIP14\t74LS74\tCLK\tU5, U6\t\tused by 2 parts\t\n"
                "pin\tSO8\tLM358\tOUT\tU7, U8\t1\t"
                "from package DIP8 (check: pinouts differ between packages); used by 2 parts\t\n");

  // Exactly the prompts of a run that is given answers, in that order.
  ContextServices prompted({"OPAMP", "TRANS", "3", "7"});
  state.InputFileName = tmp.File("board.net");
  EXPECT_EQ(RunConversion(state, prompted), RunResult::kDone);
  EXPECT_EQ(prompted.prompts, (std::vector<std::string>{
                                  "Enter Library: Component : SO8",
                                  "Enter Library: Component : SOT23",
                                  "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                                  "Enter PIN number: Pin 'OUT' U7 (LM358 SO8)",
                              }));
  ASSERT_EQ(prompted.contexts.size(), rows.size());
  EXPECT_EQ(prompted.contexts[0].number, 1);
  EXPECT_EQ(prompted.contexts[1].number, 2);
  EXPECT_EQ(prompted.contexts[1].count, 2);
  ASSERT_EQ(prompted.contexts[0].parts.size(), 2u);
  EXPECT_EQ(prompted.contexts[0].parts[1].reference, "U8");
  EXPECT_EQ(prompted.contexts[0].parts[1].value, "LM358");

  // Once answered, a check finds nothing to ask.
  EXPECT_TRUE(Check().empty());
}

TEST_F(ResolutionSheetTest, AnswersFromASheetGiveTheFilesOfTypedAnswers) {
  // Typed, with a refused answer on the way (empty, then a control byte, then a word).
  EXPECT_EQ(Convert({"", "op\tamp", "opamp_library", "trans", "x", "3", "7"}), RunResult::kDone);
  std::vector<std::string> typed = Outputs();
  std::vector<std::string> typed_debug = services.debug;
  // The typed run has stored its answers, so the databases are put back and the script is deleted.
  // Otherwise the second run would have nothing to ask and would match without using the sheet.
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("SOT-23", "TRANS")});
  WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "D", "2"),
                       PinDefinitionLine("LM358~DIP8", "OUT", "1")});
  std::remove(ScriptName().c_str());

  std::vector<SheetRow> sheet;
  std::string error;
  // The rows are in another order than the questions and partly in lower case, as they are matched
  // by question key. SOIC8 matches no question and pin Q has no answer; neither may disturb the
  // run.
  ASSERT_TRUE(ReadSheet(std::string(kSheetHeader) + "\n" +
                            "pin\tso8\tlm358\tout\t\t\t\t7\n"
                            "library\tSO8\t\t\t\t\t\topamp_library\n"
                            "library\tSOT23\t\t\t\t\t\ttrans\n"
                            "library\tSOIC8\t\t\t\t\t\tIC\n"
                            "pin\tDIP14\t74LS74\tCLK\t\t\t\t3\n"
                            "pin\tDIP14\t74LS74\tQ\t\t\t\t\n",
                        &sheet, &error))
      << error;
  FakeServices typist;  // answers nothing: a prompt would stop the run
  SheetAnswers answers(typist, sheet);
  state.InputFileName = tmp.File("board.net");

  EXPECT_EQ(RunConversion(state, answers), RunResult::kDone);

  EXPECT_TRUE(typist.prompts.empty());
  EXPECT_EQ(Outputs(), typed);
  // The refused tries of the typed run must leave no trace here, or the two debug logs would
  // differ.
  EXPECT_EQ(typist.debug, typed_debug);
}

// A reference listed twice, whose named pin the first of its parts answers in both runs, though
// the libraries given sort the second first while the check's placeholders do not.
TEST_F(ResolutionSheetTest, AFilledSheetAsksNothingForAReferenceListedTwice) {
  WriteLibraryMap({});
  WritePinDefinitions({});
  // Pin D has its number, so the check yields three rows: the libraries of PA and PB, and pin CLK
  // of U1.
  WriteReport(Report({ComponentLine("TA", "U1", "PA"), ComponentLine("TB", "U1", "PB")},
                     {"[00001] N1", PinLine("U1", "", "CLK"), PinLine("U1", "2", "D")}));
  std::vector<SheetRow> rows = Check();
  ASSERT_EQ(rows.size(), 3u);
  // Both packages got the placeholder ? as library in the check, so the library could not put TB
  // before TA.
  EXPECT_EQ(rows[2].type, "TA");
  rows[0].answer = "ZLIB";  // PA
  rows[1].answer = "ALIB";  // PB: its part now sorts first
  rows[2].answer = "5";
  FakeServices typist;
  SheetAnswers answers(typist, rows);
  state.InputFileName = tmp.File("board.net");
  EXPECT_EQ(RunConversion(state, answers), RunResult::kDone);
  EXPECT_TRUE(typist.prompts.empty());
  // Had the run asked for CLK under TB, the key would have missed the TA row: the typist would be
  // prompted and the row would be listed here.
  EXPECT_TRUE(answers.Unused().empty());
  EXPECT_NE(Script().find("'U1' '5'"), std::string::npos);
}

TEST_F(ResolutionSheetTest, QuestionsTheSheetLeavesOpenAreAskedWithTheirContext) {
  std::vector<SheetRow> sheet(1);
  sheet[0].package = "SO8";
  sheet[0].answer = "OPAMP";
  ContextServices typist({"TRANS", "3", "7"});
  SheetAnswers answers(typist, sheet);
  state.InputFileName = tmp.File("board.net");

  EXPECT_EQ(RunConversion(state, answers), RunResult::kDone);

  EXPECT_EQ(typist.prompts, (std::vector<std::string>{
                                "Enter Library: Component : SOT23",
                                "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                                "Enter PIN number: Pin 'OUT' U7 (LM358 SO8)",
                            }));
  ASSERT_EQ(typist.contexts.size(), 3u);
  EXPECT_EQ(typist.contexts[0].package, "SOT23");
  EXPECT_EQ(typist.contexts[0].number, 2);  // the sheet answered the first of two
}

TEST_F(ResolutionSheetTest, SavedAnswersGiveTheDatabasesOfTypedAnswersAndNoScript) {
  EXPECT_EQ(Convert({"opamp_library", "trans", "3", "7"}), RunResult::kDone);
  std::vector<std::string> typed = Outputs();
  WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("SOT-23", "TRANS")});
  WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "D", "2"),
                       PinDefinitionLine("LM358~DIP8", "OUT", "1")});
  std::remove(ScriptName().c_str());
  std::vector<std::string> listing = Listing();

  std::vector<SheetRow> rows = Check();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].answer = std::vector<std::string>{"opamp_library", "trans", "3", "7"}[i];
  }
  std::string failure;
  ASSERT_TRUE(SaveSheetAnswers(state, rows, &failure)) << failure;

  EXPECT_EQ(Listing(), listing);  // no script, no temporary file left
  EXPECT_EQ(LibraryMap(), typed[typed.size() - 2]);
  EXPECT_EQ(PinDefinitions(), typed.back());
  // A flag left set would keep the conversion below from writing its script.
  EXPECT_FALSE(state.DryRun);
  EXPECT_TRUE(Check().empty());
  EXPECT_EQ(Convert(), RunResult::kDone);
  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Outputs(), typed);
}

TEST_F(ResolutionSheetTest, ASaveStoresTheAnsweredRowsAndLeavesTheRestOpen) {
  const std::vector<std::string> answers = {"OPAMP", "TRANS", "3", "7"};
  struct Case {
    std::size_t open;     // the row without a taken answer
    std::string answer;   // its answer: none, or one its prompt refuses
  } cases[] = {{3, ""}, {3, "x"}, {0, ""}, {2, "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open) + " " + c.answer);
    // The conversion at the end of the previous round stored the open answer, so each round needs
    // the databases as they were.
    WriteLibraryMap({MapLine("DIP14", "TTL"), MapLine("SOT-23", "TRANS")});
    WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "D", "2"),
                         PinDefinitionLine("LM358~DIP8", "OUT", "1")});
    std::vector<std::string> listing = Listing();
    std::vector<SheetRow> rows = Check();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].answer = answers[i];
    rows[c.open].answer = c.answer;
    std::string failure;
    std::int32_t left_open = -1;

    ASSERT_TRUE(SaveSheetAnswers(state, rows, &failure, &left_open)) << failure;

    // For x the sheet first gives its answer, the prompt refuses it, and the question is asked
    // again with the same text. SheetAnswers then passes it on to the services of the save, which
    // leave it open and record its key once.
    EXPECT_EQ(left_open, 1);
    EXPECT_EQ(Listing(), listing);  // no script, no temporary file left
    std::vector<SheetRow> after = Check();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(QuestionKey(after[0].question), QuestionKey(rows[c.open].question));
    // A later run asks the open question alone.
    EXPECT_EQ(Convert({answers[c.open]}), RunResult::kDone);
    EXPECT_EQ(services.prompts.size(), 1u);
  }
}

TEST_F(ResolutionSheetTest, SuggestionsAreTakenIntoEmptyAnswersAndCounted) {
  std::vector<SheetRow> rows = Check();
  EXPECT_EQ(ToAnswerNote(rows), "2 packages and 2 pins to answer");
  rows[2].answer = "x";  // refused: still to answer
  EXPECT_EQ(RowRefusal(rows[2]), "not a whole number");
  EXPECT_EQ(RowRefusal(rows[1]), "");

  // SOT23 takes TRANS and OUT takes 1. SO8 has no suggestion, and CLK is passed over because x
  // counts as an answer here even though its prompt refuses it.
  EXPECT_EQ(TakeAllSuggestions(&rows), 2);

  EXPECT_EQ(rows[1].answer, "TRANS");
  EXPECT_EQ(rows[2].answer, "x");
  EXPECT_EQ(rows[3].answer, "1");
  EXPECT_EQ(ToAnswerNote(rows), "1 package and 1 pin to answer");
  EXPECT_FALSE(TakeSuggestion(&rows[0]));
  EXPECT_EQ(rows[0].answer, "");
  rows[0].answer = "OPAMP";
  rows[2].answer = "3";
  EXPECT_EQ(ToAnswerNote(rows), "0 packages and 0 pins to answer");
}

TEST_F(ResolutionSheetTest, AnswersOfALoadedSheetGoToTheRowsOfTheSameQuestion) {
  std::vector<SheetRow> rows = Check();
  std::vector<SheetRow> sheet;
  std::string error;
  ASSERT_TRUE(ReadSheet(std::string(kSheetHeader) + "\n" +
                            "pin\tso8\tlm358\tout\t\t\t\t7\n"
                            "library\tSOIC8\t\t\t\t\t\tIC\n"
                            "library\tSOT23\t\t\t\t\t\t\n"
                            "library\t so8 \t\t\t\t\t\topamp\n",
                        &sheet, &error))
      << error;

  std::vector<const SheetRow*> unused = TakeSheetAnswers(sheet, &rows);

  // The SOT23 row is not among the unused ones: a row without an answer is skipped before the
  // lookup. The pointers refer to rows of sheet, so sheet must stay unchanged while they are in
  // use.
  ASSERT_EQ(unused.size(), 1u);
  EXPECT_EQ(unused[0]->line, 3);
  EXPECT_EQ(rows[0].answer, "opamp");
  EXPECT_EQ(rows[1].answer, "");
  EXPECT_EQ(rows[2].answer, "");
  EXPECT_EQ(rows[3].answer, "7");
  // These come from the library map on disk, so opamp, which is so far just an answer in rows, is
  // missing. The order is by byte: R sorts before T.
  EXPECT_EQ(KnownLibraries(state), (std::vector<std::string>{"TRANS", "TTL"}));
}

TEST(AcceptRowAnswer, ThePromptsRuleForTheQuestionOrForItsKind) {
  SheetRow library;
  library.answer = "TTL";
  std::string reason;
  EXPECT_TRUE(AcceptRowAnswer(library, nullptr, ReportLayout::kNarrow, &reason));
  library.answer = "T\tTL";
  EXPECT_FALSE(AcceptRowAnswer(library, nullptr, ReportLayout::kNarrow, &reason));
  EXPECT_EQ(reason, "the library holds a control character");

  SheetRow pin;
  pin.kind = QuestionKind::kPin;
  pin.answer = "A4,B4,A5";
  // The pad text of this question breaks off after A, and A4,B4,A5 completes it, so a list is
  // taken. With the question given, its own context decides and the layout argument has no effect.
  QuestionContext cut = PinQuestion(ReportLayout::kWide, "T", "F", "VBUS", "J5", "A4,B4,A");
  QuestionContext plain = PinQuestion(ReportLayout::kWide, "T", "F", "VBUS", "J5", "");
  EXPECT_TRUE(AcceptRowAnswer(pin, &cut, ReportLayout::kWide, &reason));
  EXPECT_FALSE(AcceptRowAnswer(pin, &plain, ReportLayout::kWide, &reason));
  EXPECT_EQ(reason, "not a whole number or a pad name");
  // The kind and the layout carry no pad text to complete, so the same list is refused.
  EXPECT_FALSE(AcceptRowAnswer(pin, nullptr, ReportLayout::kWide, &reason));
  pin.answer = "AA24";
  // A wide report has pad names, so AA24 passes; in a narrow one a pin must be a number.
  EXPECT_TRUE(AcceptRowAnswer(pin, nullptr, ReportLayout::kWide, &reason));
  EXPECT_FALSE(AcceptRowAnswer(pin, nullptr, ReportLayout::kNarrow, &reason));
  EXPECT_EQ(reason, "not a whole number");
}

}  // namespace
}  // namespace skelvane::testing
