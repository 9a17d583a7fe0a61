// The library pass with the catalogue of the user's libraries and the rules for families: which
// packages are asked, the confirmation of an answer the catalogue lacks, the rules a front end
// adds and their commit beside another run's.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Catalogue.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/Questions.h"

namespace skelvane::testing {
namespace {

// Fake services that can act when asked.
class QuestionServices : public FakeServices {
 public:
  using FakeServices::FakeServices;
  AskResult Ask(const Question& question, ShortText* answer) override {
    if (on_ask) on_ask();
    if (question.apply_to != nullptr && !apply_to.empty()) {
      *question.apply_to = apply_to;
      apply_to.clear();
    }
    return FakeServices::Ask(question, answer);
  }
  bool KeepAnswers(std::int32_t answers) override {
    (void)answers;
    return keep;
  }
  std::function<void()> on_ask;
  std::string apply_to;  // given with the next library answer
  bool keep = false;     // a stopped run keeps its answers
};

class LibrarySourcesTest : public ConversionFixture {
 protected:
  RunResult ConvertAsking(const std::vector<std::string>& answers) {
    asking = QuestionServices(answers);
    state.InputFileName = tmp.File("board.net");
    return RunConversion(state, asking);
  }
  std::string Rules() const { return ReadFile(tmp.File("SKELVANE.rules")); }
  void WriteRules(const std::vector<std::string>& lines) {
    WriteFile(tmp.File("SKELVANE.rules"), CrLf(lines));
  }

  QuestionServices asking;
};

const std::string kBoard = Report({ComponentLine("100n", "C1", "C0402_0.55MM_HD"),
                                   ComponentLine("10u", "C2", "C0603_0.90MM_HD"),
                                   ComponentLine("1k", "R1", "R0402_1MM"),
                                   ComponentLine("LM358", "U1", "SO8")},
                                  {});

TEST_F(LibrarySourcesTest, RulesAnswerAfterTheMapAndTheTrailNamesTheRule) {
  WriteSettings({});
  WriteReport(kBoard);
  WriteLibraryMap({MapLine("C0603_0.90MM_HD", "CAPS")});
  WriteRules({"# passives", "C0?0*\tC", "C0402*\tC4", "r0402*\tRESC", "bad line", "SO*\t"});

  EXPECT_EQ(ConvertAsking({"IC"}), RunResult::kDone);

  // The map's entry wins over a rule; the most specific rule wins; SO8's rule is refused.
  EXPECT_EQ(asking.prompts, std::vector<std::string>{"Enter Library: Component : SO8"});
  EXPECT_EQ(asking.problems,
            (std::vector<std::string>{tmp.File("SKELVANE.rules") +
                                          ":5: no TAB between pattern and library",
                                      tmp.File("SKELVANE.rules") + ":6: no library given"}));
  EXPECT_EQ(Script(), CrLf({"Use C4;", "Add C0402_0.55MM_HD 'C1'  (0 0);", "Value C1 100n;",
                            "Use CAPS;", "Add C0603_0.90MM_HD 'C2'  (0 0);", "Value C2 10u;",
                            "Use IC;", "Add SO8 'U1'  (0 0);", "Value U1 LM358;", "Use RESC;",
                            "Add R0402_1MM 'R1'  (0 0);", "Value R1 1k;"}));
  // What a rule answers is not learned: the map gains the asked package alone.
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("C0603_0.90MM_HD", "CAPS"), MapLine("SO8", "IC")}));
  EXPECT_EQ(asking.debug[0], "Library : \"C0402_0.55MM_HD\"  Rule \"C0402*\"  (" +
                                 tmp.File("SKELVANE.rules") + ":3)  ->  C4");
  // The one question counts only the packages left to ask.
  ASSERT_EQ(asking.contexts.size(), 1u);
  EXPECT_EQ(asking.contexts[0].count, 1);
}

TEST_F(LibrarySourcesTest, AnAnswerTheCatalogueLacksIsConfirmedOrAskedAgain) {
  std::filesystem::create_directory(tmp.File("lbr"));
  WriteFile(tmp.File("lbr/rcl.lbr"), "");
  WriteFile(tmp.File("list.txt"), CrLf({"CAP\tC0402_0.55MM_HD", "CAPS\tC0402_0.55MM_HD"}));
  WriteSettings({"Libraries=lbr;list.txt;gone"});
  WriteReport(Report({ComponentLine("100n", "C1", "C0402_0.55MM_HD"),
                      ComponentLine("1k", "R1", "R0402_1MM"), ComponentLine("LM358", "U1", "SO8")},
                     {}));

  EXPECT_EQ(ConvertAsking({"CPNN", "No", "cap", "rcl", "ic", "yes"}), RunResult::kDone);

  EXPECT_EQ(asking.prompts,
            (std::vector<std::string>{
                "Enter Library: Component : C0402_0.55MM_HD",
                "Confirm Library: CPNN is not one of your libraries: use it anyway?",
                "Enter Library: Component : C0402_0.55MM_HD",
                "Enter Library: Component : R0402_1MM", "Enter Library: Component : SO8",
                "Confirm Library: IC is not one of your libraries: use it anyway?"}));
  EXPECT_EQ(state.Uncatalogued, std::vector<std::string>{"IC"});
  // A place that cannot be read is a note; the others still make the catalogue.
  EXPECT_EQ(asking.problems,
            std::vector<std::string>{tmp.File("gone") + ": No such file or directory"});
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("C0402_0.55MM_HD", "CAP"), MapLine("R0402_1MM", "RCL"),
                                MapLine("SO8", "IC")}));
  // The question carries the catalogue's choices and the family's pattern.
  ASSERT_GE(asking.contexts.size(), 1u);
  const QuestionContext& first = asking.contexts[0];
  EXPECT_EQ(first.choices, (std::vector<std::string>{"CAP", "CAPS"}));
  EXPECT_EQ(first.why, "in the catalogue under CAP, CAPS");
  EXPECT_EQ(first.family_pattern, "C0402_0.55MM_*");
  ASSERT_NE(first.catalogue, nullptr);
  EXPECT_TRUE(first.catalogue->HasLibrary("RCL"));
}

TEST_F(LibrarySourcesTest, RulesAddedWithARunAnswerItAndAreMergedWithAnotherRunsRules) {
  WriteSettings({});
  WriteReport(kBoard);
  WriteRules({"R*\tRESC"});
  state.NewRules = {{"C0402_*", "C", 0}, {"C0603_0.90MM_*", "C", 0}, {"r*", "X", 0}};
  // Another run adds a rule of its own while this one waits at its question.
  asking.answers = {"IC"};
  asking.on_ask = [this] { WriteRules({"R*\tRESC", "SO*\tIC"}); };
  state.InputFileName = tmp.File("board.net");
  EXPECT_EQ(RunConversion(state, asking), RunResult::kDone);

  EXPECT_EQ(asking.prompts, std::vector<std::string>{"Enter Library: Component : SO8"});
  // The file as it now is, then the added rules whose pattern it lacks ("R*" it holds).
  EXPECT_EQ(Rules(), CrLf({"R*\tRESC", "SO*\tIC", "C0402_*\tC", "C0603_0.90MM_*\tC"}));
  EXPECT_TRUE(state.NewRules.empty());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf",
                                                 "SKELVANE.rules", "board.net"}));
}

TEST_F(LibrarySourcesTest, AnAnswerAppliedToAFamilyAnswersTheRestOfTheRunAndIsCommitted) {
  WriteSettings({});
  WriteReport(Report({ComponentLine("100n", "C1", "C0402_0.55MM_HD"),
                      ComponentLine("1k", "R1", "R0402_1MM"),
                      ComponentLine("10n", "C2", "C0402_0.55MM_MD")},
                     {}));
  asking.apply_to = "c0402_0.55mm_*";
  state.InputFileName = tmp.File("board.net");
  asking.answers = {"CAP", "RES"};
  EXPECT_EQ(RunConversion(state, asking), RunResult::kDone);

  EXPECT_EQ(asking.prompts, (std::vector<std::string>{"Enter Library: Component : C0402_0.55MM_HD",
                                                      "Enter Library: Component : R0402_1MM"}));
  EXPECT_EQ(asking.contexts[0].family_pattern, "C0402_0.55MM_*");
  EXPECT_EQ(Rules(), CrLf({"C0402_0.55MM_*\tCAP"}));
  // The package asked is learned as ever; the one the new rule answered is not.
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("C0402_0.55MM_HD", "CAP"), MapLine("R0402_1MM", "RES")}));
}

// A rule given with an answer is an answer too: a run stopped at a later question keeps it with
// the answer when its user keeps them, and a run whose answers are discarded keeps neither.
TEST_F(LibrarySourcesTest, ARuleGivenBeforeAStopIsKeptWithTheAnswers) {
  WriteSettings({});
  WriteReport(Report({ComponentLine("100n", "C1", "C0402_0.55MM_HD"),
                      ComponentLine("10n", "C2", "C0402_0.55MM_MD"),
                      ComponentLine("1k", "R1", "R0402_1MM")},
                     {}));
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "discarded");
    std::filesystem::remove(tmp.File("SKELVANE.ldf"));
    std::filesystem::remove(tmp.File("SKELVANE.rules"));
    asking = QuestionServices({"CAP"});  // then the stop, at R0402_1MM
    asking.apply_to = "c0402_0.55mm_*";
    asking.keep = keep;
    state.InputFileName = tmp.File("board.net");
    EXPECT_EQ(RunConversion(state, asking), RunResult::kStopped);

    EXPECT_EQ(asking.prompts,
              (std::vector<std::string>{"Enter Library: Component : C0402_0.55MM_HD",
                                        "Enter Library: Component : R0402_1MM"}));
    EXPECT_EQ(Rules(), keep ? CrLf({"C0402_0.55MM_*\tCAP"}) : "<missing>");
    EXPECT_EQ(LibraryMap(), keep ? CrLf({MapLine("C0402_0.55MM_HD", "CAP")}) : "<missing>");
  }
}

}  // namespace
}  // namespace skelvane::testing
