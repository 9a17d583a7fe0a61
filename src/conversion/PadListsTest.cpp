// Pins with several pads in a wide report: a whole list gives a pin line per pad and asks
// nothing; a cut list is asked, and its answer may list pads. The narrow layout keeps whole
// numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/Questions.h"

namespace skelvane::testing {
namespace {

// A wide pin line: 8 blanks, the designator padded to 11, the pin field padded to 8, the name.
std::string WidePin(std::string_view reference, std::string_view field, std::string_view name) {
  // The pin field is one column wider than a 7-character list such as "A4,B4,A", so a blank still
  // parts it from the name.
  return "        " + Pad(reference, 11) + Pad(field, 8) + Pad(name, 15) + "PASSIVE     X";
}

// The fake services record the context of each question.
using ContextServices = FakeServices;

class PadListsTest : public ConversionFixture {
 protected:
  // CARD and USB both map to CONN, so the prompts that the wide tests record are for pin numbers
  // only.
  PadListsTest() {
    WriteSettings({"Rotation=R0"});
    WriteLibraryMap({MapLine("CARD", "CONN"), MapLine("USB", "CONN")});
  }
  // Takes the services from the caller instead of the fixture, so that a test can script the
  // answers and then read the prompts and contexts recorded.
  RunResult ConvertWith(ContextServices& services) {
    state.InputFileName = tmp.File("board.net");
    return RunConversion(state, services);
  }
  // Type, tilde and form in upper case, the shape PartKey builds, so a definition line written
  // under it is found for the GT-USB parts.
  static std::string Key() { return "GT-USB~USB"; }
};

TEST_F(PadListsTest, AWholeListGivesAPinLinePerPadAndAsksNothing) {
  std::vector<std::string> wires;
  std::vector<std::string> script = {"Use CONN;", "Add CARD 'J1' R0 (0 0);", "Value J1 M2;"};
  std::vector<std::string> debug;
  for (int i = 0; i < 3; ++i) {
    std::string net = "N" + std::to_string(i);
    // Each net has three pin lines but five pads: "2,74" and "A1,B22" split in two and "5" stays
    // one, which gives five script lines and five trail lines.
    wires.insert(wires.end(), {"[" + std::to_string(i) + "] " + net, WidePin("J1", "2,74", "3.3V"),
                               WidePin("J1", "5", "X"), WidePin("J1", "A1,B22", "SH")});
    script.insert(script.end(), {"SIGNAL '" + net + "'", "   'J1' '2'", "   'J1' '74'",
                                 "   'J1' '5'", "   'J1' 'A1'", "   'J1' 'B22'", "   ;"});
    // The trail shows a single pad in the field's place, as the list is split before GetPin sees
    // it. There is no Form or Type piece, since NumberOfField takes each pad and the definitions
    // are not consulted.
    debug.insert(debug.end(), {"GetPin : \"J1|2|3.3V\"  ->  2", "GetPin : \"J1|74|3.3V\"  ->  74",
                               "GetPin : \"J1|5|X\"  ->  5", "GetPin : \"J1|A1|SH\"  ->  A1",
                               "GetPin : \"J1|B22|SH\"  ->  B22"});
  }
  WriteReport(WideReport({Pad("M2", 32) + Pad("J1", 15) + "CARD"}, wires));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), CrLf(script));
  EXPECT_EQ(services.debug, debug);
}

TEST_F(PadListsTest, ACutListIsAskedWithItsFieldAndAnsweredWithPads) {
  // J5 and J6 share type and form, hence one key: the answer for VBUS on J5 is kept as an entry
  // and answers J6 without a prompt.
  WriteReport(WideReport({Pad("GT-USB", 32) + Pad("J5", 15) + "USB",
                          Pad("GT-USB", 32) + Pad("J6", 15) + "USB"},
                         {"[1] VBUS", WidePin("J5", "A4,B4,A", "VBUS"),
                          WidePin("J6", "A4,B4,A", "VBUS"), "[2] GND", WidePin("J5", "1,7,33,", "GND")}));
  ContextServices typed({"A4,,B4", "a4, b4", "2,3"});  // an empty pad is refused

  EXPECT_EQ(ConvertWith(typed), RunResult::kDone);

  // VBUS is asked twice because "A4,,B4" is refused and the question is put again.
  EXPECT_EQ(typed.prompts, (std::vector<std::string>{
                               "Enter PIN number: Pin 'VBUS' J5 (GT-USB USB)",
                               "Enter PIN number: Pin 'VBUS' J5 (GT-USB USB)",
                               "Enter PIN number: Pin 'GND' J5 (GT-USB USB)",
                           }));
  // Three prompts but two contexts: a refused answer repeats the prompt without recording a new
  // context.
  ASSERT_EQ(typed.contexts.size(), 2u);
  EXPECT_EQ(typed.contexts[0].pin_field, "A4,B4,A");
  EXPECT_TRUE(typed.contexts[0].pad_lists);
  EXPECT_EQ(Script(), CrLf({"Use CONN;", "Add USB 'J5' R0 (0 0);", "Value J5 GT-USB;",
                            "Add USB 'J6' R0 (0 0);", "Value J6 GT-USB;", "SIGNAL 'VBUS'",
                            "   'J5' 'A4'", "   'J5' 'B4'", "   'J6' 'A4'", "   'J6' 'B4'",
                            "   ;", "SIGNAL 'GND'", "   'J5' '2'", "   'J5' '3'", "   ;"}));
  // The answer "a4, b4" is stored trimmed and upper-cased as "A4,B4", once for both parts.
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine(Key(), "VBUS", "A4,B4"),
                                    PinDefinitionLine(Key(), "GND", "2,3")}));
}

TEST_F(PadListsTest, ALongerListIsStoredWholeAndGivesEveryPad) {
  WriteReport(WideReport({Pad("GT-USB", 32) + Pad("J5", 15) + "USB"},
                         {"[1] VBUS", WidePin("J5", "A4,B4,A", "VBUS")}));

  // The 11 characters go past the 5 number columns, yet PinDefinitionLine appends the number
  // uncut. Read back without long_names, columns 57-61 of this line give "A4,B4".
  EXPECT_EQ(Convert({"A4,B4,A9,B9"}), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf({"Use CONN;", "Add USB 'J5' R0 (0 0);", "Value J5 GT-USB;",
                            "SIGNAL 'VBUS'", "   'J5' 'A4'", "   'J5' 'B4'", "   'J5' 'A9'",
                            "   'J5' 'B9'", "   ;"}));
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine(Key(), "VBUS", "A4,B4,A9,B9")}));
}

TEST_F(PadListsTest, ADefinitionThatListsPadsGivesAPinLineEach) {
  // Five characters of the number column are read back: a list that fits them comes back whole.
  WritePinDefinitions({PinDefinitionLine(Key(), "VBUS", "A4,B4"),
                       PinDefinitionLine(Key(), "ID", "AA24")});
  // Neither the cut field nor the empty one gives a number, so both pins are looked up. "A4,B4"
  // passes IsPadAnswer as a list and "AA24" as a pad name, and each stands as stored.
  WriteReport(WideReport({Pad("GT-USB", 32) + Pad("J5", 15) + "USB"},
                         {"[1] VBUS", WidePin("J5", "A4,B4,A", "VBUS"), WidePin("J5", "", "ID")}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), CrLf({"Use CONN;", "Add USB 'J5' R0 (0 0);", "Value J5 GT-USB;",
                            "SIGNAL 'VBUS'", "   'J5' 'A4'", "   'J5' 'B4'", "   'J5' 'AA24'",
                            "   ;"}));
}

TEST_F(PadListsTest, TheNarrowLayoutKeepsWholeNumbers) {
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  WritePinDefinitions({PinDefinitionLine("74LS74~DIP14", "D", "A4,B4")});
  WriteReport(Report({ComponentLine("74LS74", "U5", "DIP14")},
                     {"[00001] N1", PinLine("U5", "2,74", "CLK"), PinLine("U5", "", "D")}));

  // Pads count only in a wide report: here the field "2,74" is no integer, so CLK is asked, and
  // the answers "2,74" and "AA24" are refused until "3" is taken.
  EXPECT_EQ(Convert({"2,74", "AA24", "3"}), RunResult::kDone);

  // D is not asked: its definition has a number text, "A4,B4", and that is enough for the look-up
  // to find it.
  EXPECT_EQ(services.prompts, (std::vector<std::string>{
                                  "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                                  "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                                  "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                              }));
  // A definition that is no number counts as 0, as it always has.
  EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add DIP14 'U5' R0 (0 0);", "Value U5 74LS74;",
                            "SIGNAL 'N1'", "   'U5' '3'", "   'U5' '0'", "   ;"}));
}

}  // namespace
}  // namespace skelvane::testing
