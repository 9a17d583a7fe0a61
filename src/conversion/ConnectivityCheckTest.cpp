// The check of a written script against its report: a table of reports that each hold one
// hazard, converted by the run and checked; a clean report that gives no warning; and scripts
// that differ from their report in the ways a faulty writer could make them differ.

#include "conversion/ConnectivityCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/CheckParts.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "support/LineReader.h"

namespace skelvane::testing {
namespace {

// A warning as one line: kind, report line, references, nets.
std::vector<std::string> Summary(const std::vector<CheckWarning>& warnings) {
  // The text is left out here, so a table row pins what is found, where, and in which order the
  // names come, such as "short @15 ref:U1 net:GND net:VCC". The wording is pinned by the tests
  // that use Texts.
  std::vector<std::string> lines;
  for (const CheckWarning& w : warnings) {
    std::string line = w.kind + " @" + std::to_string(w.report_line);
    for (const std::string& r : w.references) line += " ref:" + r;
    for (const std::string& n : w.nets) line += " net:" + n;
    lines.push_back(line);
  }
  return lines;
}

// The wording alone, in the order the warnings came. Report lines are not part of it, so a test
// that uses it sees a wrong line number only if the order changes with it.
std::vector<std::string> Texts(const std::vector<CheckWarning>& warnings) {
  std::vector<std::string> texts;
  for (const CheckWarning& w : warnings) texts.push_back(w.text);
  return texts;
}

// Report() puts the first component on line 4 and, after c components, the first wire line on
// line 9 + c.
constexpr std::int32_t kFirstComponent = 4;
std::int32_t FirstWire(std::size_t components) { return 9 + static_cast<std::int32_t>(components); }

std::vector<std::string> TwoChips() {
  return {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U2", "DIP14")};
}

// Net A with 300 pins of U1, numbered 1 to 300, then net B with U1.300, U2.7 and U1.5.
std::vector<std::string> ManyPinsThenShorts() {
  // With the header of A at index 0, pin n of U1 stands at index n, so the index of a pin can be
  // read off its number.
  std::vector<std::string> wires = {"[00001] A"};
  for (int n = 1; n <= 300; ++n) wires.push_back(PinLine("U1", std::to_string(n), "P"));
  // The header of B falls at index 301, so U1.300 is at 302, U2.7 at 303 and U1.5 at 304. U2.7 is
  // in B alone, which is why the case expects shorts at w2 + 302 and w2 + 304 but none between
  // them.
  wires.insert(wires.end(), {"[00002] B", PinLine("U1", "300", "P"), PinLine("U2", "7", "P"),
                             PinLine("U1", "5", "P")});
  return wires;
}

// One row of the table: what goes into the report, what the run is told when it asks, and the full
// list of warnings expected. Since the list is compared whole, a warning too many fails a row just
// as a missing one does.
struct HazardCase {
  const char* name;
  std::vector<std::string> components;
  std::vector<std::string> wires;
  // Replies to the questions the run asks, such as the number of a pin that the report leaves
  // blank. A row whose packages are mapped and whose pins are numbered leaves this empty.
  std::vector<std::string> answers;
  std::vector<std::string> warnings;  // as Summary gives them
};

using ConnectivityCheckTest = ConversionFixture;

TEST_F(ConnectivityCheckTest, EachHazardGivesItsWarning) {
  // The script line has room for 123 of the 130 apostrophes, so the X or Y that tells the two
  // names apart is lost. That fits a line of 255 characters: SIGNAL and its quotes take 9, and the
  // other 246 hold 123 apostrophes written twice each.
  const std::string long_a(130, '\'');
  // Here the report line is already cut. Of its 255 bytes "[00001] " takes 8, which leaves 247 N
  // and drops the digit at the end. In the script, SIGNAL with its opening quote takes 8 and the
  // closing quote 1, which leaves 246 N, so each net is also reported as renamed.
  const std::string long_n(260, 'N');
  const std::int32_t w2 = FirstWire(2);
  const std::int32_t w3 = FirstWire(3);
  auto at = [](std::int32_t line) { return std::to_string(line); };
  // In these rows a warning about two places carries the line of the later one: the second
  // component, the second header, or the pin line that completes the short. Nets with a single pin
  // are gathered into one warning at the first of them, so A and B give one entry at w2. In the
  // empty-library row a single blank answer serves both 0805 parts, yet each part gets its own
  // warning.
  const std::vector<HazardCase> cases = {
      {"clean",
       TwoChips(),
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"), "[00002] VCC",
        PinLine("U1", "14", "VCC"), PinLine("U2", "14", "VCC")},
       {},
       {}},
      {"parts without any pin line", TwoChips(), {}, {}, {}},
      {"reference added twice",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U1", "DIP14")},
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U1", "14", "GND")},
       {},
       {"duplicate-reference @" + at(kFirstComponent + 1) + " ref:U1"}},
      {"references that differ in case",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "u1", "DIP14")},
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("u1", "7", "GND")},
       {},
       {"case-reference @" + at(kFirstComponent + 1) + " ref:U1 ref:u1"}},
      {"nets that differ in case",
       TwoChips(),
       {"[00001] CLK", PinLine("U1", "1", "A"), PinLine("U2", "1", "A"), "[00002] clk",
        PinLine("U1", "2", "B"), PinLine("U2", "2", "B")},
       {},
       {"case-net @" + at(w2 + 3) + " net:CLK net:clk"}},
      {"pin of a reference the component list lacks",
       TwoChips(),
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U9", "7", "GND")},
       {},
       {"unknown-reference @" + at(w2 + 2) + " ref:U9 net:GND"}},
      {"pin in two nets",
       TwoChips(),
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"), "[00002] VCC",
        PinLine("U1", "7", "VCC"), PinLine("U2", "14", "VCC")},
       {},
       {"short @" + at(w2 + 4) + " ref:U1 net:GND net:VCC"}},
      {"two nets of one name",
       TwoChips(),
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"), "[00002] GND",
        PinLine("U1", "8", "GND"), PinLine("U2", "8", "GND")},
       {},
       {"duplicate-net @" + at(w2 + 3) + " net:GND"}},
      {"a third net that repeats the name of the first",
       TwoChips(),
       {"[00001] A", PinLine("U1", "1", "A"), PinLine("U2", "1", "A"), "[00002] B",
        PinLine("U1", "2", "B"), PinLine("U2", "2", "B"), "[00003] A", PinLine("U1", "3", "A"),
        PinLine("U2", "3", "A")},
       {},
       {"duplicate-net @" + at(w2 + 6) + " net:A"}},
      {"names made equal by the cut of the script line",
       TwoChips(),
       {"[00001] " + long_a + "X", PinLine("U1", "1", "A"), PinLine("U2", "1", "A"),
        "[00002] " + long_a + "Y", PinLine("U1", "2", "B"), PinLine("U2", "2", "B")},
       {},
       {"renamed-net @" + at(w2) + " net:" + long_a + "X net:" + std::string(123, '\''),
        "renamed-net @" + at(w2 + 3) + " net:" + long_a + "Y net:" + std::string(123, '\''),
        "cut-net-name @" + at(w2 + 3) + " net:" + long_a + "X net:" + long_a + "Y"}},
      {"names made equal by the cut of the report line",
       TwoChips(),
       {"[00001] " + long_n + "1", PinLine("U1", "1", "A"), PinLine("U2", "1", "A"),
        "[00002] " + long_n + "2", PinLine("U1", "2", "B"), PinLine("U2", "2", "B")},
       {},
       {"renamed-net @" + at(w2) + " net:" + std::string(247, 'N') + " net:" +
            std::string(246, 'N'),
        "renamed-net @" + at(w2 + 3) + " net:" + std::string(247, 'N') + " net:" +
            std::string(246, 'N'),
        "cut-net-name @" + at(w2 + 3) + " net:" + std::string(246, 'N')}},
      {"single-pin nets",
       TwoChips(),
       {"[00001] A", PinLine("U1", "1", "A"), "[00002] B", PinLine("U1", "2", "B"), "[00003] C",
        PinLine("U2", "1", "A"), PinLine("U2", "2", "B")},
       {},
       {"single-pin-nets @" + at(w2) + " net:A net:B"}},
      {"pin numbered 0 by an answer",
       TwoChips(),
       {"[00001] CLK", PinLine("U1", "", "CLK"), PinLine("U2", "1", "A")},
       {"0"},
       {"pin-zero @" + at(w2 + 1) + " ref:U1 net:CLK"}},
      {"pin numbered 0 by the report itself is the report's word",
       TwoChips(),
       {"[00001] CLK", PinLine("U1", "0", "CLK"), PinLine("U2", "1", "A")},
       {},
       {}},
      {"empty package",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("10K", "R1", "")},
       {"[00001] A", PinLine("U1", "1", "A"), PinLine("R1", "1", "")},
       {"RES"},
       // The run leaves R1 out and says so; the script is as the run meant it.
       {"no-package @" + at(kFirstComponent + 1) + " ref:R1",
        "single-pin-nets @" + at(w2) + " net:A"}},
      {"empty library",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("10K", "R1", "0805"),
        ComponentLine("10K", "R2", "0805")},
       {"[00001] A", PinLine("U1", "1", "A"), PinLine("R1", "1", ""), PinLine("R2", "1", "")},
       {"   "},
       {"empty-library @" + at(kFirstComponent + 1) + " ref:R1",
        "empty-library @" + at(kFirstComponent + 2) + " ref:R2"}},
      {"pins after a header without a name",
       TwoChips(),
       {"[00001] A", PinLine("U1", "1", "A"), PinLine("U2", "1", "A"), "[]",
        PinLine("U1", "2", "B"), PinLine("U2", "2", "B")},
       {},
       {"nameless-net @" + at(w2 + 3)}},
      {"shorts of pins whose number stands beside its word (past the board's first 255)",
       TwoChips(),
       ManyPinsThenShorts(),
       {},
       {"short @" + at(w2 + 302) + " ref:U1 net:A net:B",
        "short @" + at(w2 + 304) + " ref:U1 net:A net:B"}},
      {"three parts, one short and one unknown reference in the same nets",
       {ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U2", "DIP14"),
        ComponentLine("74LS04", "U3", "DIP14")},
       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"),
        PinLine("U4", "7", "GND"), "[00002] VCC", PinLine("U3", "14", "VCC"),
        PinLine("U1", "7", "VCC")},
       {},
       {"unknown-reference @" + at(w3 + 3) + " ref:U4 net:GND",
        "short @" + at(w3 + 6) + " ref:U1 net:GND net:VCC"}},
  };
  // The rows share one fixture and one folder, so settings, map and report are written anew for
  // each. RunConversion clears the warnings of the run before.
  for (const HazardCase& c : cases) {
    // Adds the row's name to a failure message, which would otherwise give only a line inside this
    // loop.
    SCOPED_TRACE(c.name);
    WriteSettings({});
    // Only DIP14 has a library, so a part with the package 0805 or with none makes the run ask,
    // and the row's answers must cover it.
    WriteLibraryMap({MapLine("DIP14", "TTL")});
    WriteReport(Report(c.components, c.wires));
    std::vector<std::string> answers = c.answers;
    // A run that fails here ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(Convert(answers), RunResult::kDone);
    EXPECT_EQ(Summary(state.Warnings), c.warnings);
    for (const CheckWarning& w : state.Warnings) EXPECT_FALSE(w.text.empty());
    // The check adds nothing to the progress log.
    EXPECT_EQ(services.log, DoneLog());
    std::remove(tmp.File("SKELVANE.pdf").c_str());
  }
}

// The check must pair the Add lines with the parts in the order they were written, which it takes
// from the records and not from the report. Pairing by the report's order C1, C2, U1 would make
// parts that are placed as meant look changed.
TEST_F(ConnectivityCheckTest, APlacementOutOfTheRecordsOrderIsComparedAsMeant) {
  // The connected placement writes the chip first, between its capacitors.
  WriteSettings({"PosIncX=10", "PosIncY=-10", "PosMaxX=20", "Placement=Connected"});
  WriteLibraryMap({MapLine("DIP8", "LIN"), MapLine("0805", "PASSIVE")});
  // Each capacitor shares a net with U1, so both nets have two pins and no single-pin warning
  // hides the result. What is left to go wrong is the order of the parts.
  WriteReport(Report({ComponentLine("100N", "C1", "0805"), ComponentLine("10U", "C2", "0805"),
                      ComponentLine("NE555", "U1", "DIP8")},
                     {"[00001] VCC", PinLine("U1", "8", "VCC"), PinLine("C1", "1", "1"),
                      "[00002] TRIG", PinLine("U1", "2", "TRIG"), PinLine("C2", "1", "1")}));
  std::vector<std::string> answers;
  ASSERT_EQ(Convert(answers), RunResult::kDone);
  EXPECT_EQ(Summary(state.Warnings), std::vector<std::string>{});
}

// Pins the exact wording of five kinds of warning, and with it their order by report line: 5, 14,
// 15, 16 and 18 for this report.
TEST_F(ConnectivityCheckTest, WarningsNameWhatTheyConcern) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  // The component list has u2 but the GND net wires U2. The reference counts as unknown, and the
  // message offers the spelling that the list does have.
  WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U1", "DIP14"),
                      ComponentLine("74LS04", "u2", "DIP14")},
                     {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"),
                      "[00002] VCC", PinLine("U1", "7", "VCC"), "[00003] CLK",
                      PinLine("u2", "", "CLK"), PinLine("U1", "1", "A")}));
  // The reply numbers the CLK pin of u2, whose number the report leaves blank. The run accepts the
  // negative number and finishes; it is the check that says no pad can match it.
  ASSERT_EQ(Convert({"-3"}), RunResult::kDone);
  EXPECT_EQ(Texts(state.Warnings),
            (std::vector<std::string>{
                "U1 is added twice: the editor keeps only one part of that name",
                "U2 is wired (pin U2.7 in net GND), but the component list has no U2 (it has u2)",
                "1 net has a single pin: VCC",
                "pin U1.7 stands in nets GND and VCC: the editor joins them, a short",
                "pin CLK of u2 in net CLK is numbered -3 by a pin definition or an answer: no pad "
                "has that number",
            }));
}

TEST_F(ConnectivityCheckTest, AShortInManyNetsNamesAFewOfThem) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  std::vector<std::string> wires;
  std::vector<std::string> named;
  // U1.1 is in all 22 nets. The pin of U2 is a different one each time, which gives every net a
  // second pin without making a second short.
  for (int i = 1; i <= 22; ++i) {
    std::string n = std::to_string(i);
    wires.insert(wires.end(), {"[000" + n + "] N" + n, PinLine("U1", "1", "A"),
                               PinLine("U2", n, "B")});
    // The message names at most 20 nets, so N21 and N22 show up only in the count.
    if (i <= 20) named.push_back("N" + n);
  }
  WriteReport(Report(TwoChips(), wires));
  ASSERT_EQ(Convert(), RunResult::kDone);
  // One pin gives one warning however many nets it joins, not one for each further net. The test
  // stops here on another count because the next lines index the list.
  ASSERT_EQ(state.Warnings.size(), 1u);
  std::string among;
  for (const std::string& n : named) among += (among.empty() ? "" : ", ") + n;
  EXPECT_EQ(state.Warnings[0].text,
            "pin U1.1 stands in 22 nets, among them " + among + ": the editor joins them, a short");
  // The list of nets is cut to the same 20 as the text, so code that needs the true number of nets
  // cannot take it from the size of this list.
  EXPECT_EQ(state.Warnings[0].nets, named);
}

// After 25 warnings of one kind the rest are only counted: X0 to X24 are named, and the other 40 -
// 25 = 15 go into the closing line.
TEST_F(ConnectivityCheckTest, ManyWarningsOfAKindEndInACount) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  std::vector<std::string> wires = {"[00001] GND"};
  for (int i = 0; i < 40; ++i) wires.push_back(PinLine("X" + std::to_string(i), "1", "A"));
  // U1 is in the component list, so its pin must not be counted among the unknown ones; if it
  // were, the last warning would speak of 16.
  wires.push_back(PinLine("U1", "1", "A"));
  WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14")}, wires));
  ASSERT_EQ(Convert(), RunResult::kDone);
  // 25 single warnings and the one that counts the rest. The indexes 24 and 25 below rely on this
  // size.
  ASSERT_EQ(state.Warnings.size(), 26u);
  EXPECT_EQ(state.Warnings[24].references, std::vector<std::string>{"X24"});
  EXPECT_EQ(state.Warnings[25].text, "15 more warnings of the kind unknown-reference are left out");
}

TEST_F(ConnectivityCheckTest, NamesThatDifferInCaseAreFoundAmongMany) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  std::vector<std::string> components, wires;
  // Enough nets that their hashes are sorted by digits rather than compared.
  for (int i = 0; i < 5000; ++i) {
    std::string n = std::to_string(i);
    components.push_back(ComponentLine("74LS00", "Ref_" + n, "DIP14"));
    // Both pins belong to the net's own part, so none of the 5000 nets is a short or has a single
    // pin, and only the names added after the loop can give a warning.
    wires.insert(wires.end(), {"[" + n + "] Net_" + n, PinLine("Ref_" + n, "1", "A"),
                               PinLine("Ref_" + n, "2", "A")});
  }
  components.push_back(ComponentLine("74LS00", "REF_650", "DIP14"));
  // NET_5 differs from Net_5 in case alone and must be found. Net_5x merely begins with the same
  // letters and must not be. Both nets get two pins, so neither adds a single-pin warning.
  wires.insert(wires.end(), {"[9000] NET_5", PinLine("REF_650", "1", "A"),
                             PinLine("ref_7", "1", "A"), "[9001] Net_5x",
                             PinLine("REF_650", "2", "A"), PinLine("REF_650", "3", "A")});
  WriteReport(Report(components, wires));
  ASSERT_EQ(Convert(), RunResult::kDone);
  // The order follows the report: the added component, then the header of NET_5, then the pin of
  // ref_7 two lines below it.
  EXPECT_EQ(Texts(state.Warnings),
            (std::vector<std::string>{
                "references REF_650 and Ref_650 differ only in case: an editor that ignores case "
                "takes them for one part",
                "nets Net_5 and NET_5 differ only in case: an editor that ignores case joins them",
                "ref_7 is wired (pin ref_7.1 in net NET_5), but the component list has no ref_7 "
                "(it has Ref_7)",
            }));
}

// The sort by hash, by digits for a large set and by comparison for a small one: hash, then id.
TEST(SortByFoldedHash, OrdersByHashThenId) {
  // The sizes must stay on either side of the point where the sort changes its method. If that
  // point moved above 20000, the sort by digits would no longer be tested here.
  for (std::size_t size : {std::size_t{50}, std::size_t{20000}}) {
    std::vector<FoldedEntry> entries;
    // A fixed start gives the same entries on every run, so a failure can be repeated.
    std::uint32_t x = 12345;
    for (std::uint32_t id = 0; id < size; ++id) {
      // Unsigned arithmetic wraps, which is what this generator needs. The mask below keeps the
      // top 10 and the lowest 2 bits, so every fifth entry has one of at most 4096 hashes. Among
      // 20000 entries that makes 4000 such hashes, enough for ties that the id has to settle.
      x = x * 1103515245u + 12345u;
      // Few distinct hashes in the high bits as well as in the low ones.
      entries.push_back({id % 5 == 0 ? (x & 0xFFC00003u) : x, id});
    }
    std::vector<FoldedEntry> expected = entries;
    // The ids are all different, so no two entries compare equal and there is just one right
    // order, though std::sort does not keep equal elements in place.
    std::sort(expected.begin(), expected.end(), [](const FoldedEntry& a, const FoldedEntry& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.id < b.id;
    });
    SortByFoldedHash(&entries);
    for (std::size_t i = 0; i < size; ++i) {
      // Stops at the first entry that differs and prints the size and the index, instead of
      // failing for thousands of entries in turn.
      ASSERT_EQ(entries[i].hash, expected[i].hash) << size << " " << i;
      ASSERT_EQ(entries[i].id, expected[i].id) << size << " " << i;
    }
  }
}

// Clean runs with the shipped LongNames=1 and a package longer than the narrow column: the
// check compares with what was meant, never with a field cut to a column of its own.
TEST_F(ConnectivityCheckTest, CleanRunsWithLongNamesWarnNothing) {
  const std::string form = "CONN-HEADER-2X20-PITCH-2.54MM";  // 29 characters
  const std::string title = "  NODE  REFERENCE  PIN #   PIN NAME       PIN TYPE    PART VALUE";
  // Lays a pin line out under the title above: the reference starts at column 8, the number at 8 +
  // 11 = 19, the name at 19 + 8 = 27, the type at 27 + 15 = 42 and the value at 54. A change to
  // the title needs the same change here.
  auto wide_pin = [](std::string_view reference, std::string_view number) {
    return "        " + Pad(reference, 11) + Pad(number, 8) + Pad("P", 15) + "PASSIVE     X";
  };
  // Put together by hand because its columns are wider than those of Report(). The package comes
  // last on its line, at column 47, so its 29 characters run into no other column.
  std::string wide = "Wire List\n\n<<< Component List >>>\n" + Pad("CONN 40", 32) + Pad("J1", 15) +
                     form + "\n" + Pad("74LS00", 32) + Pad("U1", 15) + "DIP14\n\n" +
                     "<<< Wire List >>>\n\n" + title + "\n\n[00001] VCC\n" + wide_pin("J1", "1") +
                     "\n" + wide_pin("U1", "14") + "\n";
  // Both reports describe the same board, J1.1 and U1.14 in VCC, so one set of expectations serves
  // for both layouts.
  const std::vector<std::pair<const char*, std::string>> reports = {
      {"narrow", Report({ComponentLine("CONN 40", "J1", form), ComponentLine("74LS00", "U1", "DIP14")},
                        {"[00001] VCC", PinLine("J1", "1", "P"), PinLine("U1", "14", "P")})},
      {"wide", wide},
  };
  for (const auto& [name, report] : reports) {
    SCOPED_TRACE(name);
    WriteSettings({"LongNames=1"});
    // Both packages get a library, so the run has nothing to ask and is given no answers.
    WriteLibraryMap({MapLine("DIP14", "TTL"), "\t" + form + "\tCONNECTORS"});
    WriteReport(report);
    ASSERT_EQ(Convert(), RunResult::kDone);
    // Makes sure the long name reached the script whole. Without this, a name cut alike by the
    // writer and by the check would also give no warning and pass.
    EXPECT_NE(ReadFile(ScriptName()).find("Add " + form + " 'J1'"), std::string::npos);
    EXPECT_EQ(Summary(state.Warnings), std::vector<std::string>{});
  }
}

// A report that the run converts without writing anything, so that what it meant to write is
// known; the script is then written by hand, as a faulty writer might have written it.
class ScriptAgainstReport : public ConversionFixture {
 protected:
  std::vector<std::string> Check(const std::vector<std::string>& script,
                                 ScriptSections sections) {
    WriteSettings({});
    WriteLibraryMap({MapLine("DIP14", "TTL")});
    WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U2", "DIP14")},
                       {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND"),
                        "[00002] VCC", PinLine("U1", "14", "VCC"), PinLine("U2", "14", "VCC"),
                        "[00003] CLK", PinLine("U1", "", "CLK"), PinLine("U2", "1", "CLK")}));
    // A dry run returns before CheckWrittenScript, which would otherwise use up state.Intended
    // before the script given here could be compared with it.
    state.DryRun = true;
    // The answer numbers the CLK pin of U1, so a script written as meant has U1.3 in that net.
    EXPECT_EQ(Convert({"3"}), RunResult::kDone);
    state.Intended.ReleaseReferenceIndex();  // as the check of a written script does
    std::string text = CrLf(script);
    // The sections tell the reader how many lines at the start belong to the placements, so they
    // must fit the script that is passed.
    ScriptReader reader(text, sections);
    std::vector<CheckWarning> warnings;
    std::string reason;
    EXPECT_TRUE(CheckScript(&state.Intended, state.PartsDb, &reader, &warnings, nullptr, &reason));
    return Summary(warnings);
  }
};

// The placement part of a script as the report means it. It has five lines, and the tests that
// build on it pass placements = 5, so a line added here changes that number too.
const std::vector<std::string> kPlacements = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);",
                                              "Value U1 74LS00;", "Add DIP14 'U2' R0 (0 0);",
                                              "Value U2 74LS04;"};

// The first Check is there to fill the state from the report, and its warnings are not looked at.
// The second check then reads from a file whose reads fail, and must return false with a reason
// instead of reporting the missing lines as differences.
TEST_F(ScriptAgainstReport, AScriptThatCannotBeReadToItsEndIsAnError) {
  Check({}, {});
  TextReader file;  // opens, but gives a read error at its start
  // On Linux this file is the memory of the process itself. Address 0 is normally not mapped, so
  // the first read fails although the open succeeds. Systems without the file skip the test.
  if (!file.Open("/proc/self/mem")) GTEST_SKIP() << "no file that opens and cannot be read";
  ScriptReader reader(&file, ScriptSections{});
  std::vector<CheckWarning> warnings;
  std::string reason;
  EXPECT_FALSE(CheckScript(&state.Intended, state.PartsDb, &reader, &warnings, nullptr, &reason));
  EXPECT_FALSE(reason.empty());
}

// The baseline for the tests below: since this script gives no warning, whatever they report comes
// from the lines they change.
TEST_F(ScriptAgainstReport, TheScriptOfTheReportGivesNoWarning) {
  std::vector<std::string> script = kPlacements;
  script.insert(script.end(), {"SIGNAL 'GND'", "   'U1' '7'", "   'U2' '7'", "   ;",
                               "SIGNAL 'VCC'", "   'U1' '14'", "   'U2' '14'", "   ;",
                               "SIGNAL 'CLK'", "   'U1' '3'", "   'U2' '1'", "   ;"});
  EXPECT_EQ(Check(script, {.placements = 5}), std::vector<std::string>{});
}

TEST_F(ScriptAgainstReport, APinWrittenOtherwiseNamesItsPartAsThePinsMeant) {
  // The parts are placed as meant, so a pin that differs is numbered by the parts' references.
  std::vector<std::string> script = kPlacements;
  // VCC gets U2.7 where U2.14 was meant. As U2.7 is also in GND, one wrong number gives two
  // warnings.
  script.insert(script.end(), {"SIGNAL 'GND'", "   'U1' '7'", "   'U2' '7'", "   ;",
                               "SIGNAL 'VCC'", "   'U1' '14'", "   'U2' '7'", "   ;",
                               "SIGNAL 'CLK'", "   'U1' '3'", "   'U2' '1'", "   ;"});
  EXPECT_EQ(Check(script, {.placements = 5}),
            (std::vector<std::string>{"changed-pin @16 ref:U2 net:VCC",
                                      "short @16 ref:U2 net:GND net:VCC"}));
}

TEST_F(ScriptAgainstReport, EveryDifferenceIsNamed) {
  // U1 has another value, U3 takes the place of U2, VCC lacks its second pin, CLK is written as
  // CLOCK, EXTRA is a net nobody meant, and the last line is neither a signal command nor a pin
  // line of one.
  std::vector<std::string> script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS01;",
                                     "Add DIP14 'U3' R0 (0 0);", "Value U3 74LS04;",
                                     "SIGNAL 'GND'", "   'U1' '7'", "   'U3' '7'", "   ;",
                                     "SIGNAL 'VCC'", "   'U1' '14'", "   ;",
                                     "SIGNAL 'CLOCK'", "   'U1' '3'", "   'U3' '1'", "   ;",
                                     "SIGNAL 'EXTRA'", "   'U1' '9'", "   'U3' '9'", "   ;",
                                     "GND 'U1' '7'"};
  // GND keeps its two pins, so the wrong one is named by itself, while VCC has a pin too few and
  // is reported as a net. What the script has beyond the report has no line there: it gets 0 and
  // comes after the numbered warnings, not before them.
  EXPECT_EQ(Check(script, {.placements = 5}),
            (std::vector<std::string>{
                "changed-part @4 ref:U1",
                "missing-part @5 ref:U2",
                "changed-pin @13 ref:U2 net:GND",
                "changed-net @14 net:VCC",
                "single-pin-nets @14 net:VCC",
                "renamed-net @17 net:CLK net:CLOCK",
                "changed-pin @19 ref:U2 net:CLK",
                "extra-part @0 ref:U3",
                "extra-net @0 net:EXTRA",
                "script-line @0",
            }));
}

}  // namespace
}  // namespace skelvane::testing
