// The pin definitions: pin numbers from the report, from the definitions file or from the user,
// the debug trail of every look-up, and the rewritten file.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/PinDefinitions.h"

namespace skelvane::testing {
namespace {

// Runs whole conversions on a small board and compares the script, the prompts, the debug trail
// and the definitions file with the expected text. A test writes a definitions file where it needs
// one, writes its report, calls Convert with the answers the user will give, and then reads the
// results. WriteWires and ScriptWithPins describe the same three components, one as input and one
// as output, so they must change together. Some tests call Convert twice, so that the file left by
// the first run is the input of the second. The last test fills the record state by hand and calls
// LoadPinDefinitions and FindPart directly.
class PinDefinitionsTest : public ConversionFixture {
 protected:
  PinDefinitionsTest() {
    WriteSettings({});
    // Gives DIP14 the library TTL, which is where the "Use TTL;" line of the expected scripts
    // comes from. A test with another package writes its own map over this one.
    WriteLibraryMap({MapLine("DIP14", "TTL")});
  }
  // U1 a 74LS00, U5 and U6 74LS74s, all DIP14, wired by one net N1.
  void WriteWires(const std::vector<std::string>& pins) {
    // The net line must stand first, since the pin lines after it belong to that net.
    std::vector<std::string> wires = {"[00001] N1"};
    wires.insert(wires.end(), pins.begin(), pins.end());
    WriteReport(
        Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS74", "U5", "DIP14"),
                ComponentLine("74LS74", "U6", "DIP14")},
               wires));
  }
  // The script for those components with the pins of N1 as reference and number.
  static std::string ScriptWithPins(const std::vector<std::string>& pins) {
    // The fixed part lists the components in the order WriteWires gives them and ends by opening
    // the net; the caller's pins follow as ready text such as 'U5' '3', in wire order.
    std::vector<std::string> lines = {
        "Use TTL;",         "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;", "Add DIP14 'U5'  (0 0);",
        "Value U5 74LS74;", "Add DIP14 'U6'  (0 0);", "Value U6 74LS74;", "SIGNAL 'N1'"};
    for (const std::string& pin : pins) lines.push_back("   " + pin);
    lines.push_back("   ;");
    return CrLf(lines);
  }
};

TEST_F(PinDefinitionsTest, PinNumberFromTheReportNeedsNoDefinitions) {
  // The file is neither used nor rewritten; it keeps its LF line ends.
  const std::string pins = PinDefinitionLine("74LS00~DIP14", "A0", "9") + "\n";
  // The file gives A0 the number 9 while the report says 3, so a 3 in the script shows that the
  // field wins over the definitions.
  WriteFile(tmp.File("SKELVANE.pdf"), pins);
  // The integer forms a field may take: leading zeros, a plus sign, a dollar sign for hexadecimal
  // ($1F is 16 + 15 = 31) and a negative number. U99 is no component, which does no harm because a
  // number in the field needs no type or form.
  WriteWires({PinLine("U1", "3", "A0"), PinLine("U1", "007", "A1"), PinLine("U1", "+7", ""),
              PinLine("U1", "$1F", "A3"), PinLine("U1", "-2", "A4"), PinLine("U99", "5", "X")});

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_EQ(Script(), ScriptWithPins({"'U1' '3'", "'U1' '7'", "'U1' '7'", "'U1' '31'", "'U1' '-2'",
                                      "'U99' '5'"}));
  // The field stands in the trail as it was read and the result as plain decimal. Form and Type
  // are absent because no look-up took place.
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"U1|3|A0\"  ->  3",
                                "GetPin : \"U1|007|A1\"  ->  7",
                                "GetPin : \"U1|+7|\"  ->  7",
                                "GetPin : \"U1|$1F|A3\"  ->  31",
                                "GetPin : \"U1|-2|A4\"  ->  -2",
                                "GetPin : \"U99|5|X\"  ->  5",
                            }));
  EXPECT_TRUE(services.prompts.empty());
  // A rewrite would have ended the line with CR LF, so equal bytes mean the file was left alone.
  EXPECT_EQ(PinDefinitions(), pins);
  EXPECT_EQ(services.log, DoneLog());
}

TEST_F(PinDefinitionsTest, AskedPinIsRememberedForThePassAndSaved) {
  // U5 and U6 have the same type and form, hence the same key. The answer for CLK on U5 also
  // serves U6, and three pins need two answers.
  WriteWires({PinLine("U5", "", "CLK"), PinLine("U6", "", "CLK"), PinLine("U5", "", "D")});

  EXPECT_EQ(Convert({"3", "2"}), RunResult::kDone);

  EXPECT_EQ(services.prompts, (std::vector<std::string>{
                                  "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)",
                                  "Enter PIN number: Pin 'D' U5 (74LS74 DIP14)",
                              }));
  EXPECT_EQ(Script(), ScriptWithPins({"'U5' '3'", "'U6' '3'", "'U5' '2'"}));
  const std::string clk = PinDefinitionLine("74LS74~DIP14", "CLK", "3");
  const std::string d = PinDefinitionLine("74LS74~DIP14", "D", "2");
  EXPECT_EQ(services.debug,
            (std::vector<std::string>{
                "GetPin : \"U5||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  3",
                "GetPin : \"U6||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  ->  3",
                "GetPin : \"U5||D\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  2",
                "Saving New Pin Definitions",
                "   " + clk,
                "   " + d,
                "Done Saving Pin Definitions",
            }));
  // New entries are saved in the order they were answered, not sorted.
  EXPECT_EQ(PinDefinitions(), CrLf({clk, d}));
  // Spells the columns out once, independently of the helper: the key takes 12 + 28 = 40
  // characters and the pin name 3 + 13 = 16, so the number starts in column 57.
  EXPECT_EQ(clk, "74LS74~DIP14" + std::string(28, ' ') + "CLK" + std::string(13, ' ') + "3");
  EXPECT_EQ(services.log, DoneLog());
  // The whole folder is compared, so a stray temporary or backup file left by the save would fail
  // here.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf",
                                                 "SKELVANE.pdf", "board.net"}));
}

TEST_F(PinDefinitionsTest, PinPromptRepeatsUntilTheAnswerIsAWholeNumber) {
  WriteWires({PinLine("U5", "", "CLK")});

  // Six answers are refused before the seventh is taken. 2147483648 is one more than a signed
  // 32-bit integer holds, and "12 " fails for its trailing blank, while the leading blanks of "
  // $1f" are accepted. The hexadecimal digits may be lower case.
  EXPECT_EQ(Convert({"", "x", "7A", "2147483648", "12 ", "1.5", "  $1f"}), RunResult::kDone);

  EXPECT_EQ(services.prompts,
            std::vector<std::string>(7, "Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)"));
  EXPECT_EQ(Script(), ScriptWithPins({"'U5' '31'"}));
  // The entry holds the decimal value 31, not the text $1f that was typed.
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine("74LS74~DIP14", "CLK", "31")}));
}

TEST_F(PinDefinitionsTest, PinNumberFieldThatIsNoNumberIsLookedUp) {
  WritePinDefinitions({PinDefinitionLine("74LS00~DIP14", "P1", "1"),
                       PinDefinitionLine("74LS00~DIP14", "P2", "2"),
                       PinDefinitionLine("74LS00~DIP14", "P3", "3")});
  // None of these fields is an integer as a whole: 7A has a digit first but is not cut to 7, and a
  // lone sign or dollar sign has no digits. Each pin therefore falls back to its name.
  WriteWires({PinLine("U1", "7A", "P1"), PinLine("U1", "-", "P2"), PinLine("U1", "$", "P3")});

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), ScriptWithPins({"'U1' '1'", "'U1' '2'", "'U1' '3'"}));
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"U1|7A|P1\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  1",
                                "GetPin : \"U1|-|P2\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  2",
                                "GetPin : \"U1|$|P3\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  3",
                            }));
}

// A definition whose number columns (57-61) are blank gives no number: its pin is asked, and the
// answer, appended, answers the later pins. A number that is no number still gives 0.
TEST_F(PinDefinitionsTest, DefinitionWithBlankNumberColumnsIsAsked) {
  const std::string key = Pad("74LS74~DIP14", 40);
  // Five blanks fill columns 57 to 61, so the 3 lands in column 62, outside the number.
  const std::string past_column_61 = key + Pad("CLK", 16) + "     3";
  // An X in column 57 makes the number text non-empty, so this entry counts as having a number and
  // its pin is not asked for.
  const std::string no_number = key + Pad("D", 16) + "X";
  WriteFile(tmp.File("SKELVANE.pdf"), CrLf({past_column_61, no_number}));
  WriteWires({PinLine("U5", "", "CLK"), PinLine("U6", "", "clk"), PinLine("U5", "", "D")});

  // One answer is enough: the lower-case clk of U6 finds the entry just added for CLK, and D takes
  // its 0 from the file.
  EXPECT_EQ(Convert({"5"}), RunResult::kDone);

  EXPECT_EQ(services.prompts,
            std::vector<std::string>{"Enter PIN number: Pin 'CLK' U5 (74LS74 DIP14)"});
  EXPECT_EQ(Script(), ScriptWithPins({"'U5' '5'", "'U6' '5'", "'U5' '0'"}));
  const std::string clk = PinDefinitionLine("74LS74~DIP14", "CLK", "5");
  EXPECT_EQ(services.debug,
            (std::vector<std::string>{
                "GetPin : \"U5||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  5",
                "GetPin : \"U6||clk\"  Form=\"DIP14\"  Type=\"74LS74\"  ->  5",
                "GetPin : \"U5||D\"  Form=\"DIP14\"  Type=\"74LS74\"  ->  0",
                "Saving New Pin Definitions",
                "   " + key + Pad("CLK", 16),
                "   " + no_number,
                "   " + clk,
                "Done Saving Pin Definitions",
            }));
  // The entry as read is written back with its number columns empty, and the answer after it.
  EXPECT_EQ(PinDefinitions(), CrLf({key + Pad("CLK", 16), no_number, clk}));

  // The next run finds the answer.
  EXPECT_EQ(Convert(), RunResult::kDone);
  EXPECT_TRUE(services.prompts.empty());
  // The blank CLK entry still comes before the answered one in the file. The look-up passes over
  // it because it takes the first entry that has a number text, not simply the first entry for the
  // key and pin name.
  EXPECT_EQ(Script(), ScriptWithPins({"'U5' '5'", "'U6' '5'", "'U5' '0'"}));
}

TEST_F(PinDefinitionsTest, FileIsRewrittenReadEntriesFirstThenNewOnes) {
  // The two ways to have no number differ. A line that stops at column 56 or earlier is dropped on
  // reading, whereas a longer line with blank number columns, as in the test before, is kept as an
  // entry.
  WritePinDefinitions({
      PinDefinitionLine("74ls74~dip14", "clr", "1"),       // read upper-cased
      "74LS74~DIP14  too short for a pin number",          // ignored, and dropped
      Pad("74LS74~DIP14", 40) + "PIN-NAME-16CHARS",        // 56 characters: no number
      "  " + PinDefinitionLine("74LS00~DIP14", "A", "1"),  // read trimmed
      PinDefinitionLine("74LS00~DIP14", "B", "007"),
      PinDefinitionLine("74LS00~DIP14", "Y", "none"),     // no number: taken as 0
      PinDefinitionLine("74LS00~DIP14", "Z", "1234567"),  // read to five digits
      PinDefinitionLine("74LS00~DIP14", "B", "8"),        // a later entry for B, unused
  });
  // PRE and Q are not in the file and use up the two answers in this order; the known pins between
  // them show that adding an entry does not disturb later look-ups.
  WriteWires({PinLine("U5", "", "PRE"), PinLine("U1", "", "B"), PinLine("U1", "", "Y"),
              PinLine("U1", "", "Z"), PinLine("U6", "", "Q"), PinLine("U5", "", "CLR"),
              PinLine("U1", "", "A")});

  EXPECT_EQ(Convert({"4", "5"}), RunResult::kDone);

  EXPECT_EQ(services.prompts, (std::vector<std::string>{
                                  "Enter PIN number: Pin 'PRE' U5 (74LS74 DIP14)",
                                  "Enter PIN number: Pin 'Q' U6 (74LS74 DIP14)",
                              }));
  // B gives 7 from its first entry, 007, and not 8 from the later one. Z gives 12345 because the
  // number ends at column 61.
  EXPECT_EQ(Script(), ScriptWithPins({"'U5' '4'", "'U1' '7'", "'U1' '0'", "'U1' '12345'",
                                      "'U6' '5'", "'U5' '1'", "'U1' '1'"}));
  // An entry read from the file is written back as text, not as the value used: 007 keeps its
  // zeros and NONE does not become 0. The duplicate B is kept too, so the rule that the first
  // entry wins gives the same result in the next run.
  const std::vector<std::string> lines = {
      PinDefinitionLine("74LS74~DIP14", "CLR", "1"),
      PinDefinitionLine("74LS00~DIP14", "A", "1"),
      PinDefinitionLine("74LS00~DIP14", "B", "007"),
      PinDefinitionLine("74LS00~DIP14", "Y", "NONE"),
      PinDefinitionLine("74LS00~DIP14", "Z", "12345"),
      PinDefinitionLine("74LS00~DIP14", "B", "8"),
      PinDefinitionLine("74LS74~DIP14", "PRE", "4"),
      PinDefinitionLine("74LS74~DIP14", "Q", "5"),
  };
  EXPECT_EQ(PinDefinitions(), CrLf(lines));
  std::vector<std::string> debug = {
      "GetPin : \"U5||PRE\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  4",
      "GetPin : \"U1||B\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  7",
      "GetPin : \"U1||Y\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  0",
      "GetPin : \"U1||Z\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  12345",
      "GetPin : \"U6||Q\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  5",
      "GetPin : \"U5||CLR\"  Form=\"DIP14\"  Type=\"74LS74\"  ->  1",
      "GetPin : \"U1||A\"  Form=\"DIP14\"  Type=\"74LS00\"  ->  1",
      "Saving New Pin Definitions",
  };
  // The trail repeats each saved line, old entries included, indented by three blanks.
  for (const std::string& line : lines) debug.push_back("   " + line);
  debug.push_back("Done Saving Pin Definitions");
  EXPECT_EQ(services.debug, debug);
}

TEST_F(PinDefinitionsTest, LookUpsIgnoreCaseSoAnAnswerHoldsForLaterRuns) {
  // The component list spells the part in lower case, the wire list in upper case, and the pin
  // names in either.
  WritePinDefinitions({PinDefinitionLine("74ls74~dip14", "Clr", "1")});
  WriteReport(Report({ComponentLine("74ls74", "u5", "dip14")},
                     {"[00001] N1", PinLine("U5", "", "clr"), PinLine("U5", "", "clk"),
                      PinLine("u5", "", "CLK")}));
  // References and component text keep the case they have in the report; upper-casing serves the
  // comparison and does not reach the script.
  const std::string script =
      CrLf({"Use TTL;", "Add dip14 'u5'  (0 0);", "Value u5 74ls74;", "SIGNAL 'N1'", "   'U5' '1'",
            "   'U5' '3'", "   'u5' '3'", "   ;"});
  // Keys and pin names are upper-cased when read or added, so the file changes case once an added
  // entry causes a rewrite.
  const std::string pins = CrLf({PinDefinitionLine("74LS74~DIP14", "CLR", "1"),
                                 PinDefinitionLine("74LS74~DIP14", "CLK", "3")});

  ASSERT_EQ(Convert({"3"}), RunResult::kDone);

  EXPECT_EQ(services.prompts,
            std::vector<std::string>{"Enter PIN number: Pin 'clk' U5 (74ls74 dip14)"});
  EXPECT_EQ(Script(), script);
  EXPECT_EQ(PinDefinitions(), pins);
  EXPECT_EQ(services.debug,
            (std::vector<std::string>{
                "GetPin : \"U5||clr\"  Form=\"dip14\"  Type=\"74ls74\"  ->  1",
                "GetPin : \"U5||clk\"  Form=\"dip14\"  Type=\"74ls74\"  UserInput  ->  3",
                "GetPin : \"u5||CLK\"  Form=\"dip14\"  Type=\"74ls74\"  ->  3",
                "Saving New Pin Definitions",
                "   " + PinDefinitionLine("74LS74~DIP14", "CLR", "1"),
                "   " + PinDefinitionLine("74LS74~DIP14", "CLK", "3"),
                "Done Saving Pin Definitions",
            }));

  // The next run finds every pin in the file and leaves it alone.
  ASSERT_EQ(Convert(), RunResult::kDone);

  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(Script(), script);
  EXPECT_EQ(PinDefinitions(), pins);
  // No saving lines follow, since a pass that adds no entry does not write the file.
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"U5||clr\"  Form=\"dip14\"  Type=\"74ls74\"  ->  1",
                                "GetPin : \"U5||clk\"  Form=\"dip14\"  Type=\"74ls74\"  ->  3",
                                "GetPin : \"u5||CLK\"  Form=\"dip14\"  Type=\"74ls74\"  ->  3",
                            }));
}

TEST_F(PinDefinitionsTest, KeyLongerThanItsColumnsIsAskedForInEveryRun) {
  // Cut to 40 characters when written, the key no longer matches when read back.
  const std::string type = "QUAD-DIFFERENTIAL-LINE-DRIVER1";  // 30 characters
  const std::string form = "SSOP-16-WIDE-BODY-XL";            // 20 characters
  WriteLibraryMap({MapLine(form, "IFACE")});
  WriteReport(Report({ComponentLine(type, "U7", form), ComponentLine(type, "U8", form)},
                     {"[00001] N1", PinLine("U7", "", "EN"), PinLine("U8", "", "EN")}));
  // The key has 30 + 1 + 20 = 51 characters. The 40 that fit its columns are the type, the tilde
  // and the first nine characters of the form, SSOP-16-W.
  const std::string key = type + "~" + form;
  const std::string line = PinDefinitionLine(key.substr(0, 40), "EN", "4");
  const std::string prompt = "Enter PIN number: Pin 'EN' U7 (" + type + " " + form + ")";
  const std::string script =
      CrLf({"Use IFACE;", "Add " + form + " 'U7'  (0 0);", "Value U7 " + type + ";",
            "Add " + form + " 'U8'  (0 0);", "Value U8 " + type + ";", "SIGNAL 'N1'", "   'U7' '4'",
            "   'U8' '4'", "   ;"});

  // Within one run the entry in memory has the full key, so U8 finds the answer given for U7 and
  // one prompt is enough.
  ASSERT_EQ(Convert({"4"}), RunResult::kDone);
  EXPECT_EQ(services.prompts, std::vector<std::string>{prompt});
  EXPECT_EQ(Script(), script);
  EXPECT_EQ(PinDefinitions(), CrLf({line}));

  ASSERT_EQ(Convert({"4"}), RunResult::kDone);
  EXPECT_EQ(services.prompts, std::vector<std::string>{prompt});
  EXPECT_EQ(Script(), script);
  // The cut entry is read and written back, and the new answer is added behind it. Both are cut
  // alike, so the two lines are equal.
  EXPECT_EQ(PinDefinitions(), CrLf({line, line}));
}

TEST_F(PinDefinitionsTest, ReferenceMissingFromTheComponentsGivesAnEmptyKey) {
  // Neither reference is a component, so type and form are both empty and the key is just "~".
  // Unknown references share that key, which is why U98 gets the answer given for u99.
  WriteWires({PinLine("u99", "", "A"), PinLine("U98", "", "A")});

  EXPECT_EQ(Convert({"4"}), RunResult::kDone);

  // The prompt shows the reference in upper case, U99 for u99, while the script keeps it as
  // written. The blank inside the brackets is the one between the empty type and the empty form.
  EXPECT_EQ(services.prompts, std::vector<std::string>{"Enter PIN number: Pin 'A' U99 ( )"});
  EXPECT_EQ(Script(), ScriptWithPins({"'u99' '4'", "'U98' '4'"}));
  const std::string line = PinDefinitionLine("~", "A", "4");
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"u99||A\"  Form=\"\"  Type=\"\"  UserInput  ->  4",
                                "GetPin : \"U98||A\"  Form=\"\"  Type=\"\"  ->  4",
                                "Saving New Pin Definitions",
                                "   " + line,
                                "Done Saving Pin Definitions",
                            }));
  EXPECT_EQ(PinDefinitions(), CrLf({line}));
}

// The first component in the report of each upper-cased reference wins, however the records are
// sorted. Checked against a plain map on a board whose references are of every shape, some of
// them given again later in another case.
TEST_F(PinDefinitionsTest, EveryReferenceFindsItsFirstComponent) {
  std::vector<std::string> references;
  for (int n = 0; n < 400; ++n) references.push_back("R" + std::to_string(n));
  for (int n = 0; n < 400; n += 7) references.push_back("r" + std::to_string(n));  // again, lower
  for (int n = 1; n < 60; ++n) references.push_back("U" + std::to_string(n * 1000));  // far apart
  for (int n = 1; n < 60; ++n) references.push_back("C" + std::to_string(n * 997));
  // Shapes that are easy to confuse or to split wrongly: leading zeros (R01 is not R1), a letter
  // after the digits, letters alone, digits alone, an empty reference, a blank or a dash inside, a
  // byte outside ASCII, and long digit runs. R0 and U1A are repeats.
  const char* others[] = {"R01",  "R007",     "U1A",  "TP3",    "LED12",    "ABCDE1",    "X",
                          "",     "12",       "J1-1", "SW 2",   "Q1234567", "Q12345678", "K0",
                          "TP03", "\xE9\x31", "R0",   "U60000", "U1A"};
  for (const char* r : others) references.push_back(r);
  for (int p = 0; p < 20; ++p) references.push_back(std::string(1, 'A' + p) + "B5");  // 20 prefixes
  for (int n = 0; n < 400; n += 3) references.push_back("R" + std::to_string(n));     // again
  // References that come again later, far apart.
  for (int n = 0; n < 9000; ++n) references.push_back("Z" + std::to_string(n % 4500));

  // The records stand in another order than the report's, as the libraries sort them: record i
  // is the component at report_index[i].
  std::vector<std::int32_t> report_index(references.size());
  std::iota(report_index.begin(), report_index.end(), 0);
  // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
  std::shuffle(report_index.begin(), report_index.end(), std::mt19937(7));
  // The inverse of report_index: if record 0 is the component at place 5 of the report, element 5
  // here is 0.
  std::vector<std::size_t> in_report_order(references.size());
  for (std::size_t i = 0; i < references.size(); ++i) {
    const std::string type = "T" + std::to_string(i);
    // The fields take 10, 10, 30 and 20 columns. The type carries the record's own number, so it
    // tells which of several records with one reference was found; the forms repeat after five.
    state.PartsDb.Add(ShortText(Pad("LIB", 10) + Pad(references[i], 10) + Pad(type, 30) +
                                Pad("F" + std::to_string(i % 5), 20)));
    in_report_order[static_cast<std::size_t>(report_index[i])] = i;
  }
  // Passes on each record's place in the report, without which the first in the report could not
  // be told from the first among the records.
  state.Intended.Sorted(report_index);
  // The parts are written in the records' order.
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    state.Intended.Placed(RecordReference(state.PartsDb.View(i)), i);
  }
  std::map<std::string, std::string> first_type;
  for (std::size_t i : in_report_order) {
    // emplace leaves an existing entry alone, so walking in report order keeps the first
    // component. The upper-cased key makes r7 and R7 compete for one entry.
    first_type.emplace(UpperCase(references[i]).str(), "T" + std::to_string(i));
  }
  {
    PinDefinitionState pins;
    // This test writes no definitions file, so there are no entries; what matters here are the
    // look-ups by reference, which FindPart requires to be filled.
    LoadPinDefinitions(state, pins);
    for (const auto& [reference, type] : first_type) {
      SCOPED_TRACE("reference \"" + reference + "\"");
      const PinDefinitionState::PartKind* kind = FindPart(pins, reference);
      // Must stop the test, because the next line reads through the pointer.
      ASSERT_NE(kind, nullptr);
      EXPECT_EQ(kind->type, type);
    }
    // Near misses of references that do exist: R400 and Z4500 are one past the end of their runs,
    // U1B stands next to U1A, and "R1 " shows that the reference asked for is not trimmed.
    for (const char* missing : {"R400", "R4000", "U999", "U1B", "TP4", "R1 ", "Z4500", "RR1"}) {
      SCOPED_TRACE(missing);
      EXPECT_EQ(FindPart(pins, missing), nullptr);
    }
    // A part's kind, where it is known before its first named pin, is the same.
    for (std::size_t part = 0; part < pins.kind_of_part.size(); ++part) {
      std::int32_t kind = pins.kind_of_part[part];
      // An entry may still be open after loading, as it is filled when the first named pin of the
      // part looks it up. That is no error, so it is skipped.
      if (kind == PinDefinitionState::kKindNotLooked) continue;
      std::string reference(state.Intended.PartReference(static_cast<std::uint32_t>(part)));
      SCOPED_TRACE("part " + reference);
      // Each part here was placed from a record, so -1 for no component would be wrong; it would
      // also be no valid index into kinds.
      ASSERT_GE(kind, 0);
      // The part has its exact reference but takes the kind of the upper-cased one. Part r7 must
      // therefore show the type of whichever of r7 and R7 comes first in the report.
      EXPECT_EQ(pins.kinds[static_cast<std::size_t>(kind)].type,
                first_type[UpperCase(reference).str()]);
    }
  }
}

}  // namespace
}  // namespace skelvane::testing
