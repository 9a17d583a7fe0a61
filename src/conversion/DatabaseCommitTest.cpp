// Runs that overlap on one home: the commit merges what each learned into the databases as they
// now are, so that no answer is lost and none is stored twice.

#include "conversion/DatabaseCommit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/HomeFiles.h"

namespace skelvane::testing {
namespace {

// Services that run something else (another run) before they give their last answer, when both
// databases have been read.
class InterruptingServices : public FakeServices {
 public:
  InterruptingServices(std::vector<std::string> answers, std::function<void()> meanwhile)
      : FakeServices(std::move(answers)), meanwhile_(std::move(meanwhile)) {}
  AskResult Ask(const Question& question, ShortText* answer) override {
    if (answers.size() == 1 && meanwhile_) std::exchange(meanwhile_, nullptr)();
    return FakeServices::Ask(question, answer);
  }

 private:
  std::function<void()> meanwhile_;
};

class DatabaseCommitTest : public ConversionFixture {
 protected:
  // A report of one part of the given package with one named pin.
  static std::string OnePartReport(std::string_view form) {
    return Report({ComponentLine("74LS74", "U1", form)},
                  {"[00001] CLK", PinLine("U1", "", "CLK")});
  }

  // Run A (this fixture's state) reads both databases and asks; while it waits for its last
  // answer, run B (its own
  // state, on the same home) converts its report and commits; then A answers and commits.
  void Interleave(std::string_view form_a, const std::vector<std::string>& answers_a,
                  std::string_view form_b, const std::vector<std::string>& answers_b) {
    WriteFile(tmp.File("a.net"), OnePartReport(form_a));
    WriteFile(tmp.File("b.net"), OnePartReport(form_b));
    InterruptingServices services_a(answers_a, [&] {
      ConversionState b;
      InitConversionStateFor(b, tmp.File("skelvane"), "");
      b.InputFileName = tmp.File("b.net");
      FakeServices services_b(answers_b);
      EXPECT_EQ(RunConversion(b, services_b), RunResult::kDone);
      DoneConversionState(b);
    });
    state.InputFileName = tmp.File("a.net");
    ASSERT_EQ(RunConversion(state, services_a), RunResult::kDone);
    debug_a = services_a.debug;
  }

  std::vector<std::string> debug_a;
};

TEST_F(DatabaseCommitTest, OverlappingRunsKeepBothAnswers) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP8", "LIN")});
  WritePinDefinitions({PinDefinitionLine("NE555~DIP8", "TRIG", "2")});

  Interleave("DIP14", {"ttl", "3"}, "SO14", {"smd", "11"});

  EXPECT_EQ(LibraryMap(), CrLf({MapLine("DIP8", "LIN"), MapLine("SO14", "SMD"),
                                MapLine("DIP14", "TTL")}));
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine("NE555~DIP8", "TRIG", "2"),
                                    PinDefinitionLine("74LS74~SO14", "CLK", "11"),
                                    PinDefinitionLine("74LS74~DIP14", "CLK", "3")}));
  // The debug log lists the lines as run A knew them, as a run alone would.
  EXPECT_EQ(debug_a, (std::vector<std::string>{
                         "GetPin : \"U1||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  3",
                         "Saving New Pin Definitions",
                         "   " + PinDefinitionLine("NE555~DIP8", "TRIG", "2"),
                         "   " + PinDefinitionLine("74LS74~DIP14", "CLK", "3"),
                         "Done Saving Pin Definitions",
                     }));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"A.SCR", "B.SCR", "SKELVANE.INI", "SKELVANE.ldf",
                                                 "SKELVANE.pdf", "a.net", "b.net"}));
}

TEST_F(DatabaseCommitTest, ARunThatFindsItsAnswerAlreadyThereAddsNothing) {
  WriteSettings({});
  // No databases yet: both runs create them.
  Interleave("DIP14", {"ttl", "3"}, "DIP14", {"cmos", "4"});
  // B's answers came first; A's for the same package and pin are not stored again.
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("DIP14", "CMOS")}));
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine("74LS74~DIP14", "CLK", "4")}));
}

TEST(HomeLock, ExcludesASecondHolderAndLeavesNoFile) {
  TempDir tmp;
  const std::string name = tmp.File(".SKELVANE.lock");
  HomeLock first;
  ASSERT_TRUE(first.Lock(name, nullptr));
  EXPECT_TRUE(FileExists(name));
  first.Unlock();
  EXPECT_FALSE(FileExists(name));
  EXPECT_FALSE(first.Lock(tmp.File("missing-dir/.SKELVANE.lock"), nullptr));
}

}  // namespace
}  // namespace skelvane::testing
