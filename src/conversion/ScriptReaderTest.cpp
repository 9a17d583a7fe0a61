// The reader of a written script: the commands a run writes, quoted fields, template lines that
// look like commands, and lines that are none of the commands.

#include "conversion/ScriptReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "conversion/IntendedScript.h"

#include "TestSupport.h"
#include "support/LineReader.h"

namespace skelvane::testing {
namespace {

// The commands as lines of text: one per part (its Add line with the library of the Use line
// before it and its Value line), net and pin, then the unread lines. pins_first: each line is
// offered to NextPin before Next; plain_pins: to PlainPins before those, as the check reads a
// script.
std::vector<std::string> Contents(ScriptReader& reader, bool pins_first = false,
                                  bool plain_pins = false) {
  // The angle brackets make an empty field or one with blanks visible in the expected texts: an
  // empty reference shows as <>.
  auto t = [](std::string_view text) { return "<" + std::string(text) + ">"; };
  std::vector<std::string> parts, nets, unread;
  std::string library, part;
  // That a part has no Value line is known only when the next Add line comes or the script ends,
  // so the part waits in part until then. An empty part means none is waiting.
  auto end_part = [&parts, &part]() {
    if (!part.empty()) parts.push_back(part + " value none");
    part.clear();
  };
  ScriptCommand c;
  std::int32_t last_line = 0;  // NextPin reads the line after the last one read
  for (;;) {
    // Set anew for each command, because NextPin, which clears it, is not called when pins_first
    // is false.
    bool ended = false;
    if (plain_pins) {
      // Pins given here carry no line number, so they are counted on from last_line. For script
      // text, or while lines are held back, PlainPins gives nothing and the calls below read the
      // same line.
      reader.PlainPins([&](std::string_view reference, std::string_view number) {
        nets.push_back(std::to_string(++last_line) + "   " + t(reference) + " " + t(number));
      });
    }
    // When NextPin returns false with ended set, it has already consumed the end line and Next
    // will not give it again, so the kEnd command is made up here. With ended false the line is
    // still to come from Next.
    if (pins_first && reader.NextPin(&c.first, &c.second, &ended)) {
      c.kind = ScriptCommand::Kind::kPin;
      c.line = ++last_line;
    } else if (ended) {
      c.kind = ScriptCommand::Kind::kEnd;
      c.line = ++last_line;
    } else if (reader.Next(&c)) {
      // Next passes over template lines, so the number is taken from the command; adding one would
      // fall behind after a header or footer.
      last_line = c.line;
    } else {
      break;
    }
    std::string at = std::to_string(c.line);
    switch (c.kind) {
      case ScriptCommand::Kind::kUse:
        library = std::string(c.first);
        break;
      case ScriptCommand::Kind::kAdd:
        end_part();
        // The library stays in force until the next Use line and is empty before the first one.
        part = at + " part " + t(c.second) + " form " + t(c.first) + " library " + t(library);
        break;
      case ScriptCommand::Kind::kValue:
        parts.push_back(part + " value " + t(c.second));
        // Clearing the part keeps end_part from listing it a second time with no value.
        part.clear();
        break;
      case ScriptCommand::Kind::kSignal:
        nets.push_back(at + " net " + t(c.first) + " not closed");
        break;
      case ScriptCommand::Kind::kPin:
        nets.push_back(at + "   " + t(c.first) + " " + t(c.second));
        break;
      case ScriptCommand::Kind::kEnd:
        // The open signal command is the latest net still marked, with its pins after it in nets,
        // so the search runs backwards. After SIGNAL 'A' and SIGNAL 'B', one end line clears the
        // mark of B and leaves A not closed.
        for (std::size_t i = nets.size(); i-- > 0;) {
          std::size_t open = nets[i].find(" not closed");
          if (open == std::string::npos) continue;
          nets[i].erase(open);
          break;
        }
        break;
      case ScriptCommand::Kind::kUnread:
        unread.push_back(at + " unread");
        break;
    }
  }
  // No Add line follows the last part, so it is finished here.
  end_part();
  // Parts come first, then nets with their pins, then unread lines, whatever their order in the
  // script. Expected lists must keep this order, which is why line numbers in them can step back.
  parts.insert(parts.end(), nets.begin(), nets.end());
  parts.insert(parts.end(), unread.begin(), unread.end());
  return parts;
}

std::vector<std::string> Read(const std::vector<std::string>& lines,
                              const ScriptSections& sections) {
  // Both readers and the fields they give are views of this text, so it has to outlive them.
  std::string text = CrLf(lines);
  ScriptReader reader(text, sections);
  ScriptReader pins_first(text, sections);
  std::vector<std::string> contents = Contents(reader);
  // Each script is read twice, once by Next alone and once with NextPin tried first, so every test
  // that uses Read also checks that the two agree.
  EXPECT_EQ(Contents(pins_first, true), contents);
  return contents;
}

TEST(ReadScript, RebuildsPartsAndNetsBetweenTheTemplateLines) {
  // Every template line here looks like a command; only the counts say what it is.
  std::vector<std::string> script = {
      "Use HEAD;",
      "Add X 'H1' R0 (0 0);",
      "Add DIP14 'U1' R0 (0 0);",
      "Value U1 74LS00;",
      "Use TTL;",
      "Add DIP14 'U2' R0 (10 0);",
      "Value U2 74LS04;",
      "SIGNAL 'FOOTER0'",
      "SIGNAL 'GND'",
      "   'U1' '7'",
      "   'U2' '7'",
      "   ;",
      "   'H1' '1'",
      "Add Y 'F1' R0 (0 0);",
  };
  ScriptSections sections{.header0 = 2, .placements = 5, .footer0 = 1, .header1 = 1, .footer1 = 1};
  // U1 has no library because "Use HEAD;" is a header line and is passed over; "Use TTL;" comes
  // only after U1.
  EXPECT_EQ(Read(script, sections), (std::vector<std::string>{
                                        "3 part <U1> form <DIP14> library <> value <74LS00>",
                                        "6 part <U2> form <DIP14> library <TTL> value <74LS04>",
                                        "9 net <GND>",
                                        "10   <U1> <7>",
                                        "11   <U2> <7>",
                                    }));
}

TEST(ReadScript, QuotedFieldsLoseTheirApostrophesAndTheValueKeepsItsBlanks) {
  // Doubled apostrophes and lines with something wrong after a field miss the quick paths of
  // Placement and Signal and go to FieldReader. The line with two empty fields does not: at 8
  // bytes it is the shortest that SplitPlainPin takes.
  std::vector<std::string> script = {
      "Use 'MY LIB';",
      "Add 'SO 8' 'R''1' R0 (0 0);",
      "Value 'R''1' 10K 1%;",
      "Add  'R2'  (0 0);",
      "Value R2 'a;b';",
      "Add 0805 'R3' R0 (0 0);",
      "Value R3 ;",
      "Add DIP14 'R''4' R0 (0 0);",
      "Add DIP14 'R5'x R0 (0 0);",  // no blank after the reference
      "SIGNAL 'it''s'",
      "   'R''1' '1'",
      "   '' ''",
      "   'R1' '1''2'",
      "   'R1''' '3'",
      "   'R1' ''''",
      "   'R1' '4' '5'",  // one field too many
      "   'R1' '6'x",
      "   ;",
  };
  ScriptSections sections{.placements = 9};
  // Part 8 is listed with no value because the unread Add line after it does not start a new part;
  // it is finished only at the end of the script.
  EXPECT_EQ(Read(script, sections), (std::vector<std::string>{
                                        "2 part <R'1> form <SO 8> library <MY LIB> value <10K 1%>",
                                        "4 part <R2> form <> library <MY LIB> value <a;b>",
                                        "6 part <R3> form <0805> library <MY LIB> value <>",
                                        "8 part <R'4> form <DIP14> library <MY LIB> value none",
                                        "10 net <it's>",
                                        "11   <R'1> <1>",
                                        "12   <> <>",
                                        "13   <R1> <1'2>",
                                        "14   <R1'> <3>",
                                        "15   <R1> <'>",
                                        "9 unread",
                                        "16 unread",
                                        "17 unread",
                                    }));
}

TEST(ReadScript, LinesThatAreNoneOfTheCommandsAreNamed) {
  std::vector<std::string> script = {
      "Value U9 X;",             // no Add before it
      "Add DIP14 'U1' R0 (0 0);",
      "Value U2 74LS00;",        // not the part just added
      "Use TTL",                 // no semicolon
      "   'U1' '1'",             // no signal open
      "SIGNAL 'A",               // cut before the closing apostrophe
      "SIGNAL 'B'",
      "   'U1' '1",
      "   ;",
      "   ;",                    // nothing open
      "SIGNAL 'C'",
      "   'U1' '2'",
      "   'U1'x'3'",             // no blank between the fields
      "   'U1' '4' ",            // a blank after the last
  };
  ScriptSections sections{.placements = 4};
  EXPECT_EQ(Read(script, sections), (std::vector<std::string>{
                                        "2 part <U1> form <DIP14> library <> value none",
                                        "7 net <B>",
                                        "11 net <C> not closed",
                                        "12   <U1> <2>",
                                        "1 unread",
                                        "3 unread",
                                        "4 unread",
                                        "5 unread",
                                        "6 unread",
                                        "8 unread",
                                        "10 unread",
                                        "13 unread",
                                        "14 unread",
                                    }));
}

TEST(ReadScript, AScriptShorterThanItsTemplatesIsAllTemplate) {
  // Four template lines are expected at the end, so the ring has five slots. Three lines never
  // fill it, and the script ends before any line is given.
  EXPECT_EQ(Read({"SIGNAL 'A'", "   'U1' '1'", "   ;"},
                 ScriptSections{.header0 = 2, .header1 = 1, .footer1 = 3}),
            std::vector<std::string>{});
}

TEST(ReadScript, WithTheSignalLinesKnownALineAfterTheTemplatesIsNamed) {
  const std::vector<std::string> script = {"SIGNAL 'A'", "   'U1' '1'", "   ;", "RATSNEST;",
                                           "   'U1' '2'"};
  EXPECT_EQ(Read(script, ScriptSections{.header1 = 1, .signal_lines = 3}),
            (std::vector<std::string>{"1 net <A>", "2   <U1> <1>", "5 unread"}));
  EXPECT_EQ(Read(script, ScriptSections{.header1 = 1, .footer1 = 1, .signal_lines = 3}),
            (std::vector<std::string>{"1 net <A>", "2   <U1> <1>"}));
}

TEST(ReadScript, ReadsTheFileAsTextReaderReadsLines) {
  TempDir tmp;
  WriteFile(tmp.File("B.SCR"), "GRID MM;\nAdd D 'U1' R0 (0 0);\rValue U1 V;\r\n");
  TextReader file;
  ASSERT_TRUE(file.Open(tmp.File("B.SCR")));
  ScriptReader reader(&file, ScriptSections{.header0 = 1, .placements = 2});
  EXPECT_EQ(Contents(reader),
            std::vector<std::string>{"2 part <U1> form <D> library <> value <V>"});
}

TEST(ReadScript, HoldsTheFilesLastLinesBackUntilTheyAreKnownNotToBeTemplateLines) {
  TempDir tmp;
  WriteFile(tmp.File("B.SCR"), "Add D 'U1' R0 (0 0);\nValue U1 V;\nSIGNAL 'A'\n   'U1' '1'\n"
                               "   'U1' '2'\n   ;\n   'U1' '3'\n   'U1' '4'\n");
  TextReader file;
  ASSERT_TRUE(file.Open(tmp.File("B.SCR")));
  ScriptReader reader(&file, ScriptSections{.placements = 2, .header1 = 1, .footer1 = 1});
  EXPECT_EQ(Contents(reader, true, true),
            (std::vector<std::string>{"1 part <U1> form <D> library <> value <V>", "3 net <A>",
                                      "4   <U1> <1>", "5   <U1> <2>"}));
}

TEST(ReadScript, PinLinesReadAheadAreReadAsNextReadsThem) {
  // Pin lines of every shape, many more than the reader's buffer holds, with every kind of line
  // end: read from a file with NextPin first, they are what Next alone makes of them as text.
  std::mt19937 random(7);
  const std::string ends[] = {"\n", "\r\n", "\r"};
  // Some of these are longer than the 64 bytes the apostrophe bits cover, such as the 78-byte line
  // with 40 and 30 letters, and must fall back to the field reader. Others have a blank missing,
  // doubled or added.
  const std::vector<std::string> pins = {
      "   'U1' '7'", "   'R12345' 'A12'", "   '' ''", "   'R''1' '1'", "   'R1' '1''2'",
      "   'R1' '4' '5'", "   'R1' '6'x", "  'R1' '1'", "   'R1''2'", "   'R1'x'2'", "   'R1'  '2'",
      "   '" + std::string(40, 'L') + "' '" + std::string(30, 'N') + "'",
      "   '" + std::string(58, 'L') + "' '1'", "   'R1' '" + std::string(200, '9') + "'",
      "SIGNAL 'A''B'", "SIGNAL '" + std::string(70, 'S') + "'", "   ;", "   ; ", "",
  };
  std::string bytes;
  std::int32_t lines = 0;
  for (std::string previous_end; bytes.size() < 300 * 1024; ++lines) {
    // The first line opens a signal command, without which NextPin would read nothing. The
    // generator has a fixed seed and is used directly, so each run builds the same file.
    std::string line = lines == 0 ? "SIGNAL 'A'" : pins[random() % pins.size()];
    std::string end = ends[random() % 3];
    // Joined into one end, the two would make lines one higher than the number of lines read, and
    // signal_lines below is taken from it.
    if (previous_end == "\r" && line.empty() && end == "\n") end = "\r";  // CR, LF is one end
    bytes += line + end;
    previous_end = end;
  }
  TempDir tmp;
  WriteFile(tmp.File("B.SCR"), bytes);
  // The signal commands to the end, and ending 40 lines before it, with a template line after.
  for (ScriptSections sections : {ScriptSections{.signal_lines = lines},
                                  ScriptSections{.footer1 = 1, .signal_lines = lines - 40}}) {
    // The expected contents come from Next alone on the text. In the second round one template
    // line follows the signal commands and the last 39 lines must be unread.
    ScriptReader text(bytes, sections);
    std::vector<std::string> expected = Contents(text);
    // Without this, two readers that both gave nothing would count as equal.
    ASSERT_GT(expected.size(), 1000u);
    TextReader file;
    ASSERT_TRUE(file.Open(tmp.File("B.SCR")));
    ScriptReader reader(&file, sections);
    EXPECT_EQ(Contents(reader, true), expected);
    // The same through the reader's loop over the plain pin lines in its buffer.
    ASSERT_TRUE(file.Open(tmp.File("B.SCR")));
    // A new ScriptReader is needed for the reopened file, since the line count and the open signal
    // command are kept in the old one.
    ScriptReader plain(&file, sections);
    EXPECT_EQ(Contents(plain, true, true), expected);
  }
}

TEST(NumberedTexts, GivesEachTextOneNumber) {
  NumberedTexts table;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back(table.Add("R" + std::to_string(i)));
  for (int i = 0; i < 1200; ++i) ids.push_back(table.Add(std::to_string(i)));
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(table.Add("R" + std::to_string(i)), ids[static_cast<std::size_t>(i)]);
    ASSERT_EQ(table.Get(ids[static_cast<std::size_t>(i)]), "R" + std::to_string(i));
  }
  for (int i = 0; i < 1200; ++i) {
    // The plain numbers were added after the 5000 R texts, so their ids start at index 5000.
    ASSERT_EQ(table.Add(std::to_string(i)), ids[static_cast<std::size_t>(5000 + i)]);
  }
  EXPECT_EQ(table.Count(), 6200u);
  // 5000 and 1200 different texts have taken the numbers 0 to 6199, so the next new text gets
  // 6200.
  EXPECT_EQ(table.Add("007"), 6200u);
  // Texts are told apart by their characters, not their numeric value: "7" is already in the table
  // from the loop above.
  EXPECT_NE(table.Add("007"), table.Add("7"));
}

TEST(PinLines, GivesBackEveryLineInAnyOrder) {
  PinLines lines;
  std::vector<std::int32_t> added;
  std::int32_t line = 7;
  for (int i = 0; i < 300; ++i) {
    // Line numbers may repeat but never fall. From 7 the first ones are 7, 8 and 10, and at i = 50
    // the step is 1050.
    line += i % 7 == 0 ? 0 : i % 50 == 0 ? 1000 + i : i % 5;  // steps of 0, small, and wide
    added.push_back(line);
    lines.Add(line);
  }
  for (std::size_t i = 0; i < added.size(); ++i) ASSERT_EQ(lines.Get(i), added[i]) << i;
  // Reading backwards, and then jumping to 64 and 299, checks that an answer does not depend on
  // the one asked for before it.
  for (std::size_t i = added.size(); i-- > 0;) ASSERT_EQ(lines.Get(i), added[i]) << i;
  EXPECT_EQ(lines.Get(64), added[64]);
  EXPECT_EQ(lines.Get(299), added[299]);
}

TEST(TextBlocks, KeepsEveryTextWholeAcrossItsBlocks) {
  TextBlocks texts;
  std::vector<std::string> added;
  // Some 40 blocks of 64 KiB: texts of 0 to 255 bytes, empty ones at the blocks' ends too.
  for (int i = 0; i < 20000; ++i) {
    // As 37 is odd, i * 37 % 256 passes through all sizes from 0 to 255 in every 256 steps.
    std::size_t size = static_cast<std::size_t>(i * 37 % 256);
    if (i % 13 == 0) size = 0;
    added.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
    // The index appended above would otherwise leave digits in a text that is meant to be empty.
    if (size == 0) added.back().clear();
    texts.Add(added.back());
  }
  ASSERT_EQ(texts.Count(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) ASSERT_EQ(texts.Get(i), added[i]) << i;
}

TEST(PartReferences, FindsTheFirstPartOfEachReference) {
  PartReferences references;
  std::vector<std::string> texts;
  // Lengths from 0 to 23, texts that differ only in one middle byte, each reference twice.
  for (int i = 0; i < 3000; ++i) {
    std::string text(static_cast<std::size_t>(i % 24), 'R');
    // The middle letter changes every 24 texts and repeats after 624, when the first byte moves
    // on. Texts of length 0 and 1 have no separate first byte, so they repeat within the first
    // round: text 625 is "A" again, like text 1.
    if (!text.empty()) text[text.size() / 2] = static_cast<char>('A' + i / 24 % 26);
    if (text.size() > 1) text[0] = static_cast<char>('a' + i / 624);
    texts.push_back(text);
  }
  std::vector<std::int32_t> first;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The count before Add is the number the new part will have. A repeated reference still
      // takes a part of its own, as the Get below checks.
      std::uint32_t part = references.Count();
      bool is_first = references.Add(texts[i]);
      if (round == 0 && is_first) first.push_back(static_cast<std::int32_t>(part));
      else if (round == 0) first.push_back(references.Find(texts[i]));
      // For a repeat in the first round, first.back() is what Find gave, which must be an earlier
      // part than this one. In the second round no reference may count as new.
      ASSERT_EQ(is_first, round == 0 && first.back() == static_cast<std::int32_t>(part)) << i;
      ASSERT_EQ(references.Get(part), texts[i]);
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The second round added a later part for each reference, and Find must still give the
    // earliest.
    ASSERT_EQ(references.Find(texts[i]), first[i]) << i;
  }
  EXPECT_EQ(references.Find("not a part"), -1);
  EXPECT_EQ(references.Find("RRRRRRRRRRRRRRRRRRRRRRRRR"), -1);
  EXPECT_EQ(PartReferences().Find("R1"), -1);
}

TEST(IntendedPins, KeepsEveryPinWhetherItsWordHoldsItOrItStandsBeside) {
  IntendedPins pins;
  std::vector<IntendedPin> added;
  // 300 keys, more than a word numbers; references past the 24 bits of a word among them.
  for (std::uint32_t i = 0; i < 3000; ++i) {
    std::uint32_t reference = i % 11 == 0 ? (std::uint32_t{1} << 24) + i : i;
    // 7919 and 300 share no factor, so the numbers pass through all 300 values, 5 to 304, ten
    // times each.
    added.push_back({reference, (i * 7919u) % 300u + 5u});
    pins.push_back(added.back());
  }
  // Set moves pins into their word and out of it.
  for (std::size_t p = 0; p < added.size(); p += 3) {
    // Pin 66 goes from a reference past 24 bits to 66, and pin 3 from 3 to 0xFFFFFFF0, so both
    // directions occur.
    added[p] = {added[p].reference % 2 == 0 ? static_cast<std::uint32_t>(p) : 0xFFFFFFF0u,
                added[(p + 1) % added.size()].number};
    pins.Set(p, added[p]);
  }
  ASSERT_EQ(pins.size(), added.size());
  // The pins that Set did not touch are compared too, since moving one pin must not disturb its
  // neighbours.
  for (std::size_t p = 0; p < added.size(); ++p) {
    ASSERT_EQ(pins[p].reference, added[p].reference) << p;
    ASSERT_EQ(pins[p].number, added[p].number) << p;
  }
}

TEST(PinNumberKeys, EqualKeysAreEqualNumbers) {
  PinNumberKeys keys;
  std::string buffer;
  const std::vector<std::string> numbers = {"", "1", "01", "A1", "100", "1000", "AA24", "1000"};
  std::vector<std::uint32_t> got;
  // All keys are taken before any is turned back into text, so a later key must leave the earlier
  // ones valid.
  for (const std::string& n : numbers) got.push_back(keys.Key(n));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(keys.Text(got[i], &buffer), numbers[i]);
    for (std::size_t j = 0; j < numbers.size(); ++j) {
      // This holds in both directions: the two "1000" entries must share a key, while "1" and "01"
      // must not.
      EXPECT_EQ(got[i] == got[j], numbers[i] == numbers[j]) << numbers[i] << " " << numbers[j];
    }
  }
}

}  // namespace
}  // namespace skelvane::testing
