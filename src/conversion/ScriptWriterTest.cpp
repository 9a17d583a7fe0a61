#include "conversion/ScriptWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "support/AtomicFiles.h"

namespace skelvane::testing {
namespace {

using namespace std::string_literals;

// text with every apostrophe doubled.
std::string Doubled(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\'') doubled += c;
  }
  return doubled;
}

// The text that write leaves in a script file.
std::string Written(const std::function<void(ScriptWriter&)>& write) {
  TempDir tmp;
  const std::string name = tmp.File("OUT.SCR");
  TextWriter out;
  EXPECT_TRUE(out.Create(name));
  ScriptWriter script(out);
  write(script);
  Replacement done;
  EXPECT_TRUE(out.Finish(/*durable=*/false, &done));
  PendingFiles pending;
  pending.Add(std::move(done));
  EXPECT_TRUE(pending.Commit().empty());
  return ReadFile(name);
}

TEST(ScriptWriter, EveryCommandAsTheLayoutEditorReadsIt) {
  std::string text = Written([](ScriptWriter& script) {
    script.TemplateLine("GRID MM;");
    script.UseLibrary("TTL");
    script.Add("DIP14", "U1", "R0", 0, -10);
    script.Value("U1", "74LS00");
    script.Add("DIP14", "U2", "", 2147483647, -2147483647 - 1);
    script.Value("R1", "10K 1%");
    script.Signal("GND");
    script.Pin("U1", "7");
    script.EndSignal();
  });
  EXPECT_EQ(text, CrLf({"GRID MM;", "Use TTL;", "Add DIP14 'U1' R0 (0 -10);", "Value U1 74LS00;",
                        "Add DIP14 'U2'  (2147483647 -2147483648);", "Value R1 10K 1%;",
                        "SIGNAL 'GND'", "   'U1' '7'", "   ;"}));
}

// Each unquoted field alone, with what it holds: an apostrophe, a semicolon, a blank, a control
// byte (a tab splits a word as a blank does), or nothing that needs quotes.
TEST(ScriptWriter, UnquotedFieldsAreQuotedWhenTheyCouldBreakACommand) {
  struct Row {
    std::string field, library, form, reference, type;
  };
  const std::vector<Row> rows = {
      {"DIP14", "Use DIP14;", "Add DIP14 'U1' R0 (0 0);", "Value DIP14 T;", "Value U1 DIP14;"},
      {"R'1", "Use 'R''1';", "Add 'R''1' 'U1' R0 (0 0);", "Value 'R''1' T;", "Value U1 'R''1';"},
      {"A;B", "Use 'A;B';", "Add 'A;B' 'U1' R0 (0 0);", "Value 'A;B' T;", "Value U1 'A;B';"},
      {"SO 8", "Use 'SO 8';", "Add 'SO 8' 'U1' R0 (0 0);", "Value 'SO 8' T;", "Value U1 SO 8;"},
      {"A\tB", "Use 'A\tB';", "Add 'A\tB' 'U1' R0 (0 0);", "Value 'A\tB' T;", "Value U1 'A\tB';"},
      {"A\x01", "Use 'A\x01';", "Add 'A\x01' 'U1' R0 (0 0);", "Value 'A\x01' T;",
       "Value U1 'A\x01';"},
      {"A\x1F", "Use 'A\x1F';", "Add 'A\x1F' 'U1' R0 (0 0);", "Value 'A\x1F' T;",
       "Value U1 'A\x1F';"},
      {"A\x7F", "Use 'A\x7F';", "Add 'A\x7F' 'U1' R0 (0 0);", "Value 'A\x7F' T;",
       "Value U1 'A\x7F';"},
      {"A\0B"s, "Use 'A\0B';"s, "Add 'A\0B' 'U1' R0 (0 0);"s, "Value 'A\0B' T;"s,
       "Value U1 'A\0B';"s},
      // Bytes above 0x7F are ordinary characters of code page 1252.
      {"\xB5" "F", "Use \xB5" "F;", "Add \xB5" "F 'U1' R0 (0 0);", "Value \xB5" "F T;",
       "Value U1 \xB5" "F;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(Written([&](ScriptWriter& s) { s.UseLibrary(row.field); }), CrLf({row.library}));
    EXPECT_EQ(Written([&](ScriptWriter& s) { s.Add(row.field, "U1", "R0", 0, 0); }),
              CrLf({row.form}));
    EXPECT_EQ(Written([&](ScriptWriter& s) { s.Value(row.field, "T"); }), CrLf({row.reference}));
    EXPECT_EQ(Written([&](ScriptWriter& s) { s.Value("U1", row.field); }), CrLf({row.type}));
  }
}

TEST(ScriptWriter, QuotedFieldsDoubleTheirApostrophesOnly) {
  std::string text = Written([](ScriptWriter& script) {
    script.Add("DIP14", "R'1;\t", "R0", 0, 0);
    script.Signal("N'1; X");
    script.Pin("R'1", "'");
  });
  EXPECT_EQ(text, CrLf({"Add DIP14 'R''1;\t' R0 (0 0);", "SIGNAL 'N''1; X'", "   'R''1' ''''"}));
}

// AddFits and PinFits say exactly whether a line fits 255 bytes (an Add line at the longest
// coordinates), and a line that does not fit is still written whole: a command is never cut.
TEST(ScriptWriter, FitsTellsExactlyWhichLinesPass255BytesAndNoneIsCut) {
  // "Add DIP14 'U1' " + rotation + " (-2147483648 -2147483648);" is 42 bytes besides the rotation.
  const std::string edge(213, 'R');
  struct Row {
    std::string form, reference, rotation;
  };
  const std::vector<Row> adds = {
      {"DIP14", "U1", edge},
      {"DIP14", "U1", edge + "R"},
      {"DIP1'", "U1", std::string(210, 'R')},  // quoted: two apostrophes more, one doubled
      {"DIP1'", "U1", std::string(209, 'R')},
      {"DIP14", "U'", edge},
      {"C0402_0.5" + std::string(120, '\'') + "5MM_HD", "R0", "R0"},
      {std::string(150, 'F'), std::string(10, 'U'), std::string(50, 'R')},
  };
  for (const Row& row : adds) {
    SCOPED_TRACE(row.form + " " + row.reference + " " + std::to_string(row.rotation.size()));
    std::string line = Written([&](ScriptWriter& s) {
      s.Add(row.form, row.reference, row.rotation, -2147483647 - 1, -2147483647 - 1);
    });
    ASSERT_GE(line.size(), 2u);
    line.resize(line.size() - 2);  // CR LF
    EXPECT_EQ(line.substr(line.size() - 2), ");") << "cut";
    EXPECT_EQ(ScriptWriter::AddFits(row.form, row.reference, row.rotation), line.size() <= 255);
  }
  EXPECT_TRUE(ScriptWriter::AddFits("DIP14", "U1", edge));
  EXPECT_FALSE(ScriptWriter::AddFits("DIP14", "U1", edge + "R"));

  const std::vector<std::pair<std::string, std::string>> pins = {
      {"U1", std::string(245, '1')},  {"U1", std::string(246, '1')},
      {"U'", std::string(244, '1')},  {"U'", std::string(245, '1')},
      {"U1", std::string(123, '\'')}, {"U1", std::string(124, '\'')},
  };
  for (const auto& pin : pins) {
    // Named, not bound: clang 14 takes no structured binding into a lambda.
    const std::string& reference = pin.first;
    const std::string& number = pin.second;
    SCOPED_TRACE(reference + " " + std::to_string(number.size()));
    std::string line = Written([&](ScriptWriter& s) { s.Pin(reference, number); });
    line.resize(line.size() - 2);
    EXPECT_EQ(line, "   '" + Doubled(reference) + "' '" + Doubled(number) + "'");
    EXPECT_EQ(ScriptWriter::PinFits(reference, number), line.size() <= 255);
  }
  EXPECT_TRUE(ScriptWriter::PinFits("U1", std::string(245, '1')));
  EXPECT_FALSE(ScriptWriter::PinFits("U1", std::string(246, '1')));
}

// A signal's net name is cut before 255 bytes, never inside a doubled apostrophe, so that its
// closing apostrophe stands.
TEST(ScriptWriter, ASignalsLongNetNameIsCutBeforeItsClosingApostrophe) {
  for (std::size_t filler : {245u, 246u, 247u}) {
    SCOPED_TRACE(filler);
    const std::string net = std::string(filler, 'N') + "'''''";
    std::string line = Written([&](ScriptWriter& s) { s.Signal(net); });
    ASSERT_GE(line.size(), 3u);
    line.resize(line.size() - 2);  // CR LF
    EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(line.back(), '\'');
    std::string name = line.substr(8, line.size() - 9);
    EXPECT_EQ(std::count(name.begin(), name.end(), '\'') % 2, 0) << "a doubled apostrophe was cut";
    EXPECT_GT(line.size(), 252u);
  }
}

}  // namespace
}  // namespace skelvane::testing
