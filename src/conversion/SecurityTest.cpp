// Text that the report, the settings file, the databases or the user's answers bring in cannot
// end one command of the script and start another, and cannot choose which file is written: the
// script is named after the report's base name alone, in DestPath.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"

namespace skelvane::testing {
namespace {

using SecurityTest = ConversionFixture;
using Lines = std::vector<std::string>;

// The semicolons of a script line that stand outside apostrophes, or -1 when its apostrophes do not
// pair up. Inside apostrophes a doubled apostrophe is one character, so a field can only close
// its quotes early if one of its apostrophes was not doubled.
int CommandEnds(std::string_view line) {
  bool quoted = false;
  int ends = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '\'') {
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (line[i] == ';' && !quoted) {
      ++ends;
    }
  }
  return quoted ? -1 : ends;
}

// Checks that each line of the script is one whole command or one line of a signal command: a
// Use, Add or Value line and the end line hold exactly one semicolon outside apostrophes, at their
// end; a SIGNAL line and a pin line hold none.
void ExpectOneCommandPerLine(const std::string& script) {
  std::string_view rest = script;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    ASSERT_NE(end, std::string_view::npos) << "a line without CR LF";
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    bool whole = line.rfind("Use ", 0) == 0 || line.rfind("Add ", 0) == 0 ||
                 line.rfind("Value ", 0) == 0 || line == "   ;";
    if (whole) {
      EXPECT_EQ(CommandEnds(line), 1) << line;
      EXPECT_EQ(line.back(), ';') << line;
    } else {
      EXPECT_TRUE(line.rfind("SIGNAL '", 0) == 0 || line.rfind("   '", 0) == 0) << line;
      EXPECT_EQ(CommandEnds(line), 0) << line;
    }
  }
}

TEST_F(SecurityTest, NoFieldCanEndACommand) {
  // One component U1 and one net with one pin line, with one field (or answer, or database entry)
  // made of apostrophes, semicolons and blanks.
  struct Row {
    std::string name;
    std::string type = "74LS00", reference = "U1", form = "DIP14";
    std::string net = "N1", pin_reference = "U1", pin_number = "7", pin_name = "A";
    std::string map_library = "";  // the library map's entry for DIP14; empty: the map is empty
    std::string definition = "";   // a pin definitions line; empty: no file
    Lines answers = {"ttl"};
    Lines script;
  };
  const std::string a10(10, '\''), a20(20, '\''), a30(30, '\'');
  const std::vector<Row> rows = {
      {.name = "type of apostrophes",
       .type = "'''",
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 '''''''';", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "type of apostrophes, semicolons and blanks",
       .type = "' ; '",
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 ''' ; ''';", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "type of semicolons",
       .type = ";;",
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 ';;';", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "type that fills its columns with apostrophes",
       .type = a30,
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);",
                  "Value U1 '" + std::string(60, '\'') + "';", "SIGNAL 'N1'", "   'U1' '7'",
                  "   ;"}},
      {.name = "reference of apostrophes",
       .reference = "'''",
       .pin_reference = "'''",
       .script = {"Use TTL;", "Add DIP14 '''''''' R0 (0 0);", "Value '''''''' 74LS00;",
                  "SIGNAL 'N1'", "   '''''''' '7'", "   ;"}},
      {.name = "reference of semicolons and blanks",
       .reference = "; ;",
       .pin_reference = "; ;",
       .script = {"Use TTL;", "Add DIP14 '; ;' R0 (0 0);", "Value '; ;' 74LS00;", "SIGNAL 'N1'",
                  "   '; ;' '7'", "   ;"}},
      {.name = "reference that fills its columns with apostrophes",
       .reference = a10,
       .pin_reference = a10,
       .script = {"Use TTL;", "Add DIP14 '" + std::string(20, '\'') + "' R0 (0 0);",
                  "Value '" + std::string(20, '\'') + "' 74LS00;", "SIGNAL 'N1'",
                  "   '" + std::string(20, '\'') + "' '7'", "   ;"}},
      {.name = "form of one apostrophe",
       .form = "'",
       .script = {"Use TTL;", "Add '''' 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "form of semicolons and blanks",
       .form = "; ' ;",
       .script = {"Use TTL;", "Add '; '' ;' 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "form that fills its columns with apostrophes",
       .form = a20,
       .script = {"Use TTL;", "Add '" + std::string(40, '\'') + "' 'U1' R0 (0 0);",
                  "Value U1 74LS00;", "SIGNAL 'N1'", "   'U1' '7'", "   ;"}},
      {.name = "library answer of apostrophes, cut to eight",
       .answers = {std::string(12, '\'')},
       .script = {"Use '" + std::string(16, '\'') + "';", "Add DIP14 'U1' R0 (0 0);",
                  "Value U1 74LS00;", "SIGNAL 'N1'", "   'U1' '7'", "   ;"}},
      {.name = "library answer of semicolons and blanks",
       .answers = {" ; ' ; "},
       .script = {"Use '; '' ;';", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "library from the library map",
       .map_library = "';'",
       .answers = {},
       .script = {"Use ''';''';", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '7'", "   ;"}},
      {.name = "net name of apostrophes, semicolons and blanks",
       .net = "' ; ''",
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL ''' ; '''''",
                  "   'U1' '7'", "   ;"}},
      {.name = "net name of apostrophes too long for the line, cut between two of them",
       .net = std::string(240, '\''),
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;",
                  "SIGNAL '" + std::string(246, '\'') + "'", "   'U1' '7'", "   ;"}},
      {.name = "net name of one letter and apostrophes too long for the line",
       .net = "x" + std::string(240, '\''),
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;",
                  "SIGNAL 'x" + std::string(244, '\'') + "'", "   'U1' '7'", "   ;"}},
      {.name = "pin number field that is no number is looked up by the pin name",
       .pin_number = "7;'",
       .answers = {"ttl", "5"},
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '5'", "   ;"}},
      {.name = "pin answers that are no numbers are asked again",
       .pin_number = "",
       .answers = {"ttl", "1;", "'1'", "1 '", "; 1", "4"},
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '4'", "   ;"}},
      {.name = "pin number in the definitions that is no number",
       .pin_number = "",
       .pin_name = "';",
       .definition = PinDefinitionLine("74LS00~DIP14", "';", "1';x"),
       .script = {"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                  "   'U1' '0'", "   ;"}},
  };
  WriteSettings({"Rotation=R0"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(tmp.File("SKELVANE.ldf"));
    std::filesystem::remove(tmp.File("SKELVANE.pdf"));
    if (!row.map_library.empty()) WriteLibraryMap({MapLine("DIP14", row.map_library)});
    if (!row.definition.empty()) WritePinDefinitions({row.definition});
    WriteReport(
        Report({ComponentLine(row.type, row.reference, row.form)},
               {"[00001] " + row.net, PinLine(row.pin_reference, row.pin_number, row.pin_name)}));

    EXPECT_EQ(Convert(row.answers), RunResult::kDone);

    EXPECT_TRUE(services.answers.empty()) << "every answer is used";
    EXPECT_EQ(Script(), CrLf(row.script));
    ExpectOneCommandPerLine(Script());
  }
}

TEST_F(SecurityTest, NoFieldOfAWideReportCanEndACommand) {
  // The wide layout: value in 32 columns, designator in 15, then the package; a pin line is eight
  // blanks, the designator in 11 columns, the pin number in 8 and the pin name in 15. A pin number
  // that is no pad name is looked up by the pin name, so it never reaches the script.
  auto component = [](std::string_view type, std::string_view reference, std::string_view form) {
    return Pad(type, 32) + Pad(reference, 15) + std::string(form);
  };
  auto pin = [](std::string_view reference, std::string_view number, std::string_view name) {
    return "        " + Pad(reference, 11) + Pad(number, 8) + Pad(name, 15) + "INPUT       X";
  };
  WriteSettings({"Rotation=R0"});
  WriteReport(
      CrLf({"<<< Component List >>>", component("1' ;", "R'1;", "SO ;'"), "", "<<< Wire List >>>",
            "", "  NODE  REFERENCE  PIN #   PIN NAME       PIN TYPE    PART VALUE", "",
            "[00001] ;'", pin("R'1;", "A';", "B"), pin("R'1;", "EP", "C")}));

  EXPECT_EQ(Convert({"l'b", "9"}), RunResult::kDone);

  EXPECT_EQ(Script(),
            CrLf({"Use 'L''B';", "Add 'SO ;''' 'R''1;' R0 (0 0);", "Value 'R''1;' '1'' ;';",
                  "SIGNAL ';'''", "   'R''1;' '9'", "   'R''1;' 'EP'", "   ;"}));
  ExpectOneCommandPerLine(Script());
}

// Every path under dir, relative to it, sorted; directories end with a separator.
Lines Tree(const std::string& dir) {
  Lines paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string path = std::filesystem::relative(entry.path(), dir).generic_string();
    paths.push_back(entry.is_directory() ? path + "/" : path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(SecurityTest, ScriptIsNamedAfterTheReportsBaseNameInDestPath) {
  // Everything lies in tmp/work; a file written anywhere else in tmp shows up in the tree.
  const std::string work = tmp.File("work/");
  std::filesystem::create_directories(work + "in/sub");
  std::filesystem::create_directories(work + "out");
  struct Row {
    std::string report;     // in work
    std::string dest_path;  // from the settings, as the user wrote it
    std::string script;     // in work
  };
  const std::vector<Row> rows = {
      {"in/../board.net", work, "BOARD.SCR"},
      {"in/sub/../../in/board.net", work, "BOARD.SCR"},
      {"my board.net", work, "MY BOARD.SCR"},
      {"a b c d e.net", work, "A B C D .SCR"},
      {".net", work, ".SCR"},
      {"board", work, "BOARD.SCR"},
      {"verylongname.net", work, "VERYLONG.SCR"},
#ifndef _WIN32
      {"...", work, ".SCR"},  // Windows drops a name's trailing dots
      // A name that holds the other separator splits there and never climbs; a colon after the
      // last separator is part of the name.
      {"..\\..\\up.net", work, "UP.SCR"},
      {"c:evil.net", work, "C:EVIL.SCR"},
#endif
      // DestPath is the user's own setting, and its ../ is followed.
      {"board.net", work + "in/sub/../../out", "out/BOARD.SCR"},
      {"in/board.net", work + "in/../out/", "out/BOARD.SCR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.report + " in " + row.dest_path);
    WriteFile(work + "SKELVANE.INI", CrLf({"[Settings]", "DestPath=" + row.dest_path}));
    WriteFile(work + row.report, Report({ComponentLine("74LS00", "U1", "DIP14")}, {}));
    WriteFile(work + "SKELVANE.ldf", CrLf({MapLine("DIP14", "TTL")}));
    InitConversionStateFor(state, work + "skelvane", "");
    state.InputFileName = work + row.report;
    Lines before = Tree(tmp.Path());

    EXPECT_EQ(RunConversion(state, services), RunResult::kDone);

    Lines after = before;
    after.push_back("work/" + row.script);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Tree(tmp.Path()), after);
    EXPECT_EQ(ReadFile(work + row.script),
              CrLf({"Use TTL;", "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;"}));
    std::filesystem::remove(work + row.script);
    std::filesystem::remove(work + row.report);
  }
}

TEST_F(SecurityTest, PathsInTheReportAndTheAnswersAreOnlyText) {
  // Fields and answers that look like paths go into the script and the databases as text; no
  // file other than the script and the two databases is written.
  WriteSettings({});
  WriteReport(Report({ComponentLine("../../x", "/tmp/y", "../../..")},
                     {"[00001] /etc/passwd", PinLine("/tmp/y", "", "../z")}));
  const Lines before = Tree(tmp.Path());

  EXPECT_EQ(Convert({"../../up", "7"}), RunResult::kDone);

  EXPECT_EQ(Script(),
            CrLf({"Use ../../UP;", "Add ../../.. '/tmp/y'  (0 0);", "Value /tmp/y ../../x;",
                  "SIGNAL '/etc/passwd'", "   '/tmp/y' '7'", "   ;"}));
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("../../..", "../../UP")}));
  EXPECT_EQ(PinDefinitions(), CrLf({PinDefinitionLine("../../X~../../..", "../Z", "7")}));
  Lines after = before;
  for (const char* name : {"BOARD.SCR", "SKELVANE.ldf", "SKELVANE.pdf"}) after.push_back(name);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Tree(tmp.Path()), after);
}

}  // namespace
}  // namespace skelvane::testing
