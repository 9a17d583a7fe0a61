// The conversion run: output naming, the template sections around the commands, the failures
// that end a run, the companion files, and a run that is stopped or cannot write a database.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "support/FileNames.h"

namespace skelvane::testing {
namespace {

using ConversionTest = ConversionFixture;

// Makes dir the current directory for the life of the object.
class ScopedCurrentPath {
 public:
  // The old directory is saved in the initializer list, before the change. The change uses the
  // throwing overload, so if dir cannot be entered the constructor throws, the destructor does not
  // run, and the process stays where it was.
  explicit ScopedCurrentPath(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Goes back through the error_code overload, because an exception leaving a destructor would end
  // the whole test program. A failed return is therefore silent.
  ~ScopedCurrentPath() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

// Two components of one known library, wired by one net.
std::string TwoComponentReport() {
  // Both pin lines carry the number 7, so a run needs no pin definitions and asks for no pin.
  // DIP14 is the one form that needs a library: a test supplies it through the library map or as
  // an answer.
  return Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("74LS04", "U2", "DIP14")},
                {"[00001] GND", PinLine("U1", "7", "GND"), PinLine("U2", "7", "GND")});
}

// What the debug log holds for that report: reference, number and name as read from the pin line,
// then the number used. A number given in the report is taken as it stands, so 7 gives 7.
const std::vector<std::string> kTwoComponentDebug = {
    "GetPin : \"U1|7|GND\"  ->  7",
    "GetPin : \"U2|7|GND\"  ->  7",
};

// Each of the four sections gets a line of its own, so that its place in the script can be told
// apart. %n and %N both stand for the base name, here BOARD.
TEST_F(ConversionTest, ScriptFramesTheCommandsWithTheFourTemplateSections) {
  WriteSettings({"Rotation=R0", "PosIncX=10", "PosMaxX=100", "[Header0]", "L0=GRID MM;",
                 "L1=SET WIRE_BEND 2;", "[Footer0]", "L0=# placed %n", "[Header1]", "L0=# wired",
                 "[Footer1]", "L0=WINDOW FIT;", "L1=# end of %N"});
  WriteReport(TwoComponentReport());
  WriteLibraryMap({MapLine("DIP14", "TTL")});

  EXPECT_EQ(Convert(), RunResult::kDone);

  // The parts come between Header0 and Footer0. Header1 follows the last net and stands directly
  // before Footer1. With PosIncX=10, U1 lies at X 0 and U2 at 10, still below PosMaxX=100, and Y
  // stays 0 because PosIncY is not set.
  EXPECT_EQ(Script(), CrLf({
                          "GRID MM;",
                          "SET WIRE_BEND 2;",
                          "Use TTL;",
                          "Add DIP14 'U1' R0 (0 0);",
                          "Value U1 74LS00;",
                          "Add DIP14 'U2' R0 (10 0);",
                          "Value U2 74LS04;",
                          "# placed BOARD",
                          "SIGNAL 'GND'",
                          "   'U1' '7'",
                          "   'U2' '7'",
                          "   ;",
                          "# wired",
                          "WINDOW FIT;",
                          "# end of BOARD",
                      }));
  // DoneLog without extra lines, so this also checks that no pass had a message to add to the log.
  EXPECT_EQ(services.log, DoneLog());
  EXPECT_EQ(services.debug, kTwoComponentDebug);
  EXPECT_TRUE(services.prompts.empty());
  // Nothing learned, so neither database is written.
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("DIP14", "TTL")}));
  // ListDirectory sorts by byte value, so upper-case names come before lower-case ones.
  // SKELVANE.pdf is missing from the list: a run that learns no pin does not create the file.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf", "board.net"}));
}

// A run without parts still succeeds and still writes a script, made of the outermost template
// sections. All four sections are set here, so that the two left out are seen to be skipped rather
// than empty.
TEST_F(ConversionTest, ReportWithoutComponentsGetsHeader0AndFooter1Only) {
  WriteSettings({"[Header0]", "L0=GRID MM;", "[Footer0]", "L0=footer 0", "[Header1]", "L0=header 1",
                 "[Footer1]", "L0=WINDOW FIT;"});
  // The report has a wire section with a valid pin line but no component marker, so the nets alone
  // must not start the wire pass.
  WriteReport(
      CrLf({"Wire List", "", "<<< Wire List >>>", "", "[00001] GND", PinLine("U1", "7", "GND")}));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf({"GRID MM;", "WINDOW FIT;"}));
  // "No Parts found." takes the place of the sorting and node lines: the run goes from loading
  // straight to its end.
  EXPECT_EQ(services.log,
            (std::vector<std::string>{"Output File Name : " + ScriptName(), "Loading components ",
                                      "No Parts found.", "Done."}));
  // The pin line of U1 was never looked up, since each lookup would have left a GetPin line here.
  EXPECT_TRUE(services.debug.empty());
  EXPECT_TRUE(Parts().empty());
}

TEST_F(ConversionTest, OutputIsNamedAfterTheReportInDestPath) {
  std::filesystem::create_directory(tmp.File("out"));
  const std::string sep(1, PlatformSeparator());  // the one DestPath gets when it has none
  struct Row {
    std::string input;  // in tmp
    std::vector<std::string> settings;
    std::string output;  // in tmp
  };
  // The base name ends at the first dot, so b.v2.net gives B, and is cut to 8 characters in upper
  // case: MainBoard gives MAINBOAR. Blanks around DestPath are dropped, but the one in "OutputExt=
  // scr" is kept and gives "BOARD. SCR". An empty OutputExt counts as none and gives SCR. A
  // DestPath that already ends in a separator gets no second one.
  const std::vector<Row> rows = {
      {"board.net", {"DestPath=" + tmp.File("out")}, "out" + sep + "BOARD.SCR"},
      {"board.net", {"DestPath=" + tmp.File("out/")}, "out/BOARD.SCR"},
      {"board.net", {"DestPath=   " + tmp.File("out") + "  "}, "out" + sep + "BOARD.SCR"},
      {"board.net", {"DestPath=" + tmp.Path(), "OutputExt=brd"}, "BOARD.BRD"},
      {"board.net", {"DestPath=" + tmp.Path(), "OutputExt="}, "BOARD.SCR"},
      {"board.net", {"DestPath=" + tmp.Path(), "OutputExt= scr"}, "BOARD. SCR"},
      {"MainBoard.net", {"DestPath=" + tmp.Path()}, "MAINBOAR.SCR"},
      {"b.v2.net", {"DestPath=" + tmp.Path()}, "B.SCR"},
#ifdef _WIN32
      // A file name is code page 1252 there, and its upper case that code page's.
      {"\xfc" "ber\xe9.net", {"DestPath=" + tmp.Path()}, "\xdc" "BER\xc9.SCR"},
#endif
  };
  // The rows share one state, as consecutive runs of a front end do, so a name left over from the
  // row before would show up as a wrong output name.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input + " " + row.settings.back());
    // Written directly and not with WriteSettings, which would put its own DestPath ahead of the
    // one under test.
    WriteFile(tmp.File("SKELVANE.INI"), CrLf({"[Settings]"}) + CrLf(row.settings));
    // A report without components is enough to create the script. With no template sections set it
    // stays empty, so a row tests nothing but the name.
    WriteFile(tmp.File(row.input), CrLf({"no components"}));
    // Convert is of no use here because it sets the input to board.net; fresh services give each
    // row an empty log.
    FakeServices run;
    state.InputFileName = tmp.File(row.input);

    EXPECT_EQ(RunConversion(state, run), RunResult::kDone);

    EXPECT_EQ(run.log,
              (std::vector<std::string>{"Output File Name : " + tmp.File(row.output),
                                        "Loading components ", "No Parts found.", "Done."}));
    EXPECT_EQ(ReadFile(tmp.File(row.output)), "");
    // Several rows produce the same BOARD.SCR, so it is removed to keep a later row from passing
    // on the file of an earlier one.
    std::filesystem::remove(tmp.File(row.output));
  }
}

TEST_F(ConversionTest, MissingSettingsFileGivesTheDefaults) {
  // No settings file: no template lines, the extension SCR, the script in the current directory
  // and every component at (0 0) with an empty rotation.
  WriteReport(TwoComponentReport());
  // The library map is still found after the change of directory, because it is looked for in the
  // home, tmp, and not in the current directory.
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  TempDir work;
  // Declared after work so that it is destroyed first: the process leaves the directory before the
  // TempDir is destroyed.
  ScopedCurrentPath cwd(work.Path());

  EXPECT_EQ(Convert(), RunResult::kDone);

  // The two blanks after 'U1' enclose the empty rotation. Both increments are 0 without settings,
  // so the second part lands on the first at (0 0).
  EXPECT_EQ(ReadFile(work.File("BOARD.SCR")), CrLf({
                                                  "Use TTL;",
                                                  "Add DIP14 'U1'  (0 0);",
                                                  "Value U1 74LS00;",
                                                  "Add DIP14 'U2'  (0 0);",
                                                  "Value U2 74LS04;",
                                                  "SIGNAL 'GND'",
                                                  "   'U1' '7'",
                                                  "   'U2' '7'",
                                                  "   ;",
                                              }));
  std::vector<std::string> log = DoneLog();
  // With no DestPath the output name has no folder at all, and the log shows it as the bare file
  // name.
  log[0] = "Output File Name : BOARD.SCR";
  EXPECT_EQ(services.log, log);
  // The script is the sole entry, so no temporary file stays behind in the current directory
  // either.
  EXPECT_EQ(ListDirectory(work.Path()), std::vector<std::string>{"BOARD.SCR"});
}

// A report written by LTspice for a 555 timer board, as it was published.
const std::vector<std::string> kLtspice555Report = {
    "Wire List",
    "",
    "                                              Revised: Sunday, April 03, 2005",
    "                                              Revision: A",
    "LINEAR TECHNOLOGY",
    "",
    "",
    "",
    "",
    "",
    "",
    "<<< Component List >>>",
    "2K7                           R1        res",
    "3K3                           R2        res",
    "22nF                          C1        cap",
    "10nF                          C2        cap",
    "LM555                         U2        555",
    "",
    "<<< Wire List >>>",
    "",
    "  NODE  REFERENCE    PIN #   PIN NAME           PIN TYPE       PART VALUE",
    "",
    "[00001] +5V",
    "        R1              1       A               Passive        2K7",
    "        U2              4       RESET           Passive        LM555",
    "        U2              8       VCC             Passive        LM555",
    "",
    "[00002] N004",
    "        R1              2       B               Passive        2K7",
    "        R2              1       A               Passive        3K3",
    "        U2              7       DISCHARGE       Passive        LM555",
    "",
    "[00003] N001",
    "        R2              2       B               Passive        3K3",
    "        C1              1       A               Passive        22nF",
    "        U2              2       TRIGGER         Passive        LM555",
    "        U2              6       THRESHOLD       Passive        LM555",
    "",
    "[00004] 0",
    "        C1              2       B               Passive        22nF",
    "        C2              2       B               Passive        10nF",
    "        U2              1       GND             Passive        LM555",
    "",
    "[00005] N003",
    "        C2              1       A               Passive        10nF",
    "        U2              5       V CONTROL       Passive        LM555",
    "",
    "[00006] N002",
    "        U2              3       OUTPUT          Passive        LM555",
    "",
};

// Takes a whole report through the passes with neither database present, so the run has to ask for
// each form and create the library map itself. The pin lines end in two columns, type and part
// value, that must not leak into the pin names.
TEST_F(ConversionTest, ConvertsARealReport) {
  WriteSettings({"Rotation=R0", "PosIncX=10", "PosIncY=-10", "PosMaxX=20", "[Header0]",
                 "L0=GRID MM;", "[Footer1]", "L0=WINDOW FIT;"});
  WriteReport(CrLf(kLtspice555Report));

  // The answers are used in the order in which new forms appear in the component list: res, cap,
  // 555. They are given in lower case and come out in upper case in the script and the map.
  EXPECT_EQ(Convert({"discrete", "discrete", "linear"}), RunResult::kDone);

  // Five components give three prompts. R2 and C2 have forms already answered for R1 and C1, so a
  // form is asked for once, and its name is shown in upper case.
  EXPECT_EQ(services.prompts, (std::vector<std::string>{"Enter Library: Component : RES",
                                                        "Enter Library: Component : CAP",
                                                        "Enter Library: Component : 555"}));
  // Parts are ordered by library and then by reference, so C1 comes before R1 although the report
  // lists R1 first. The grid runs on across libraries: X goes 0, 10, 20, and since 30 would pass
  // PosMaxX=20, R2 starts a new row at (0 -10) and U2 follows at (10 -10). Forms keep the report's
  // case here, and nets keep the report's order.
  EXPECT_EQ(Script(), CrLf({
                          "GRID MM;",
                          "Use DISCRETE;",
                          "Add cap 'C1' R0 (0 0);",
                          "Value C1 22nF;",
                          "Add cap 'C2' R0 (10 0);",
                          "Value C2 10nF;",
                          "Add res 'R1' R0 (20 0);",
                          "Value R1 2K7;",
                          "Add res 'R2' R0 (0 -10);",
                          "Value R2 3K3;",
                          "Use LINEAR;",
                          "Add 555 'U2' R0 (10 -10);",
                          "Value U2 LM555;",
                          "SIGNAL '+5V'",
                          "   'R1' '1'",
                          "   'U2' '4'",
                          "   'U2' '8'",
                          "   ;",
                          "SIGNAL 'N004'",
                          "   'R1' '2'",
                          "   'R2' '1'",
                          "   'U2' '7'",
                          "   ;",
                          "SIGNAL 'N001'",
                          "   'R2' '2'",
                          "   'C1' '1'",
                          "   'U2' '2'",
                          "   'U2' '6'",
                          "   ;",
                          "SIGNAL '0'",
                          "   'C1' '2'",
                          "   'C2' '2'",
                          "   'U2' '1'",
                          "   ;",
                          "SIGNAL 'N003'",
                          "   'C2' '1'",
                          "   'U2' '5'",
                          "   ;",
                          "SIGNAL 'N002'",
                          "   'U2' '3'",
                          "   ;",
                          "WINDOW FIT;",
                      }));
  EXPECT_EQ(services.log, DoneLog());
  // One line for each pin line, in report order. "V CONTROL" arrives whole because the name is
  // read from its columns; splitting at blanks would give "V".
  EXPECT_EQ(services.debug, (std::vector<std::string>{
                                "GetPin : \"R1|1|A\"  ->  1",
                                "GetPin : \"U2|4|RESET\"  ->  4",
                                "GetPin : \"U2|8|VCC\"  ->  8",
                                "GetPin : \"R1|2|B\"  ->  2",
                                "GetPin : \"R2|1|A\"  ->  1",
                                "GetPin : \"U2|7|DISCHARGE\"  ->  7",
                                "GetPin : \"R2|2|B\"  ->  2",
                                "GetPin : \"C1|1|A\"  ->  1",
                                "GetPin : \"U2|2|TRIGGER\"  ->  2",
                                "GetPin : \"U2|6|THRESHOLD\"  ->  6",
                                "GetPin : \"C1|2|B\"  ->  2",
                                "GetPin : \"C2|2|B\"  ->  2",
                                "GetPin : \"U2|1|GND\"  ->  1",
                                "GetPin : \"C2|1|A\"  ->  1",
                                "GetPin : \"U2|5|V CONTROL\"  ->  5",
                                "GetPin : \"U2|3|OUTPUT\"  ->  3",
                            }));
  // New entries stand in the order they were asked for, with the form in upper case as the key,
  // unlike the script's "Add cap".
  EXPECT_EQ(LibraryMap(), CrLf({MapLine("RES", "DISCRETE"), MapLine("CAP", "DISCRETE"),
                                MapLine("555", "LINEAR")}));
  // All pins had numbers in the report, so nothing was learned about pins and no SKELVANE.pdf
  // appears.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf", "board.net"}));
}

TEST_F(ConversionTest, SelectInputFileTakesOnlyARegularFile) {
  WriteReport(TwoComponentReport());
  std::filesystem::create_directory(tmp.File("folder.net"));
  // An earlier choice is in place, to show that a successful selection replaces it.
  state.InputFileName = tmp.File("before.net");

  EXPECT_TRUE(SelectInputFile(state, services, tmp.File("board.net")));
  EXPECT_EQ(state.InputFileName, tmp.File("board.net"));
  EXPECT_EQ(services.log, std::vector<std::string>{"Input File : " + tmp.File("board.net")});

  // A missing file and a directory are refused alike: something of that name existing is not
  // enough.
  for (const std::string& name : {tmp.File("missing.net"), tmp.File("folder.net")}) {
    SCOPED_TRACE(name);
    services.log.clear();
    // A valid choice is put back for each name; otherwise the second pass would find the name
    // already empty and prove nothing.
    state.InputFileName = tmp.File("board.net");
    EXPECT_FALSE(SelectInputFile(state, services, name));
    EXPECT_EQ(state.InputFileName, "");
    // A refusal logs nothing itself, so telling the user is left to the caller, who has the false
    // result.
    EXPECT_TRUE(services.log.empty());
  }
}

// Uses Header0 on a report without components, so the script consists of that section's lines and
// nothing else.
TEST_F(ConversionTest, TemplateLinesReplaceTheirPlaceholders) {
  struct Row {
    std::vector<std::string> keys;  // of section Header0
    std::vector<std::string> lines;
  };
  // Replacement goes once from left to right and does not look at its own results: "%%n" gives
  // "%n", and "%%%n%%%" splits into %%, %n, %% and a lone %, giving "%BOARD%%". A % before another
  // character, or at the end, stays. The byte 0xFF also comes out as %. Its literal is split in
  // two because the b would otherwise be read as another hex digit. Key names match in either
  // case.
  const std::vector<Row> rows = {
      {{"L0=GRID MM;", "L1=", "L2=X"}, {"GRID MM;"}},  // an empty line ends the section
      {{"L0=A", "L2=B"}, {"A"}},                       // so does a missing one
      {{"L1=B"}, {}},
      {{"L0=SCRIPT %n 100%%"}, {"SCRIPT BOARD 100%"}},
      {{"L0=%N.BRD %%n 5% %x %"}, {"BOARD.BRD %n 5% %x %"}},
      {{"L0=%%%n%%%"}, {"%BOARD%%"}},
      {{"L0=a\xFF"
        "b"},
       {"a%b"}},
      {{"L0=   ", "L1= x "}, {"   ", " x "}},  // blanks are written as they stand
      {{"l0=lower", "L1=upper"}, {"lower", "upper"}},
  };
  WriteReport(CrLf({"no components"}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys.front());
    std::vector<std::string> settings = {"[Header0]"};
    settings.insert(settings.end(), row.keys.begin(), row.keys.end());
    WriteSettings(settings);

    EXPECT_EQ(Convert(), RunResult::kDone);

    EXPECT_EQ(Script(), CrLf(row.lines));
  }
}

// The parts and the script of the last good run must survive a later run that fails to open its
// input, so a good run comes first.
TEST_F(ConversionTest, InputThatCannotBeOpenedEndsTheRunAndKeepsTheLastParts) {
  WriteSettings({});
  WriteReport(TwoComponentReport());
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  ASSERT_EQ(Convert(), RunResult::kDone);
  const std::vector<std::string> parts = Parts();
  const std::string script = Script();
  // These two checks keep the later ones from being empty: there must be parts that could be lost
  // and debug lines that could be left over.
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_FALSE(services.debug.empty());

  std::filesystem::create_directory(tmp.File("folder.net"));
  for (const std::string& input : {tmp.File("missing.net"), tmp.File("folder.net")}) {
    SCOPED_TRACE(input);
    services.log.clear();
    // RunConversion is called directly because Convert would replace the services, and the debug
    // log would then be empty without the run having cleared it.
    state.InputFileName = input;

    EXPECT_EQ(RunConversion(state, services), RunResult::kFailed);

    // This is the only line: the input is opened before the output name is announced, so there is
    // no "Output File Name" line here.
    EXPECT_EQ(services.log, std::vector<std::string>{"Couldn't open " + input});
    EXPECT_TRUE(services.debug.empty());  // each run starts with an empty debug log
    EXPECT_EQ(Parts(), parts);
    EXPECT_EQ(Script(), script);
  }
}

// DestPath names a folder that does not exist. The run does not create it, and fails instead.
TEST_F(ConversionTest, OutputThatCannotBeCreatedEndsTheRun) {
  WriteFile(tmp.File("SKELVANE.INI"),
            CrLf({"[Settings]", "DestPath=" + tmp.File("missing"), "[Header0]", "L0=GRID MM;"}));
  WriteReport(TwoComponentReport());
  const std::string output = tmp.File("missing") + PlatformSeparator() + "BOARD.SCR";

  // DIP14 is in no library map, so the run would ask for it if it got that far. The unused answer
  // and the empty prompts below show that the output is tried before the components are read.
  EXPECT_EQ(Convert({"ttl"}), RunResult::kFailed);

  EXPECT_EQ(services.log, (std::vector<std::string>{"Output File Name : " + output,
                                                    "Couldn't create " + output}));
  EXPECT_TRUE(services.prompts.empty());
  // Neither the missing folder nor a library map was created, so the failed run left the home as
  // it was.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"SKELVANE.INI", "board.net"}));
}

TEST_F(ConversionTest, ScriptNeverReplacesItsOwnReport) {
  // The report is BOARD.SCR itself, reached by its own name and by another spelling of it.
  std::filesystem::create_directory(tmp.File("sub"));
  const std::string report = TwoComponentReport();
  WriteFile(tmp.File("BOARD.SCR"), report);
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  // The second spelling passes through sub and back, so the two paths differ as text but lead to
  // one file. Comparing the names as strings would miss it, and the report would be overwritten.
  // The folder sub has to exist for such a path to resolve.
  for (const std::string& dest : {tmp.Path(), tmp.File("sub/../")}) {
    SCOPED_TRACE(dest);
    WriteFile(tmp.File("SKELVANE.INI"),
              CrLf({"[Settings]", "DestPath=" + dest, "[Header0]", "L0=GRID MM;"}));
    FakeServices run;
    state.InputFileName = tmp.File("BOARD.SCR");

    EXPECT_EQ(RunConversion(state, run), RunResult::kFailed);

    const std::string output = dest + "BOARD.SCR";
    // The clash is reported in the same words as an output that cannot be created, after the
    // output name has been logged.
    EXPECT_EQ(run.log, (std::vector<std::string>{"Output File Name : " + output,
                                                 "Couldn't create " + output}));
    EXPECT_EQ(ReadFile(tmp.File("BOARD.SCR")), report);
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf", "sub"}));
  }
}

TEST_F(ConversionTest, ExistingScriptIsReplacedWhole) {
  WriteSettings({"PosIncX=10", "PosMaxX=100"});
  WriteReport(TwoComponentReport());
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  // Fifty long lines against the nine of the new script: if the file were written over in place
  // without being cut, the old tail would still be there.
  WriteFile(ScriptName(), CrLf(std::vector<std::string>(50, "an older and much longer script")));

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add DIP14 'U1'  (0 0);", "Value U1 74LS00;",
                            "Add DIP14 'U2'  (10 0);", "Value U2 74LS04;", "SIGNAL 'GND'",
                            "   'U1' '7'", "   'U2' '7'", "   ;"}));
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf", "board.net"}));
}

TEST_F(ConversionTest, CompanionFilesAreFoundWhateverTheCaseOfTheirNames) {
  // The settings, map and definitions are used, and rewritten, under the names they have.
  WriteFile(tmp.File("skelvane.ini"),
            CrLf({"[settings]", "destpath=" + tmp.Path(), "rotation=R90"}));
  WriteFile(tmp.File("SKELVANE.LDF"), CrLf({MapLine("DIP14", "TTL")}));
  WriteFile(tmp.File("Skelvane.Pdf"), CrLf({PinDefinitionLine("74LS00~DIP14", "A", "1")}));
  // Neither pin line has a number. Pin A of U1 is found in the definitions under type and form,
  // 74LS00~DIP14, while pin B of R1 has no entry and must be asked for.
  WriteReport(Report({ComponentLine("74LS00", "U1", "DIP14"), ComponentLine("1K", "R1", "0805")},
                     {"[00001] N1", PinLine("U1", "", "A"), PinLine("R1", "", "B")}));

  // The first answer is the library of 0805, the second the number of pin B; the library pass asks
  // before the wire pass.
  EXPECT_EQ(Convert({"passive", "2"}), RunResult::kDone);

  EXPECT_EQ(services.prompts, (std::vector<std::string>{"Enter Library: Component : 0805",
                                                        "Enter PIN number: Pin 'B' R1 (1K 0805)"}));
  // PASSIVE sorts before TTL, so R1 is placed before U1 although the report lists U1 first. In the
  // net, the order of the report holds.
  EXPECT_EQ(Script(), CrLf({"Use PASSIVE;", "Add 0805 'R1' R90 (0 0);", "Value R1 1K;", "Use TTL;",
                            "Add DIP14 'U1' R90 (0 0);", "Value U1 74LS00;", "SIGNAL 'N1'",
                            "   'U1' '1'", "   'R1' '2'", "   ;"}));
  EXPECT_EQ(ReadFile(tmp.File("SKELVANE.LDF")),
            CrLf({MapLine("DIP14", "TTL"), MapLine("0805", "PASSIVE")}));
  EXPECT_EQ(ReadFile(tmp.File("Skelvane.Pdf")), CrLf({PinDefinitionLine("74LS00~DIP14", "A", "1"),
                                                      PinDefinitionLine("1K~0805", "B", "2")}));
  // Each companion file is still there once, under its own spelling: a rewrite under the standard
  // name would have added a second entry on a file system that tells the cases apart.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.LDF", "Skelvane.Pdf",
                                                 "board.net", "skelvane.ini"}));
}

// The fixture has already set the state up for skelvane, so this also shows that a second set-up
// replaces the earlier names and home.
TEST_F(ConversionTest, HomeDirectoryHoldsTheCompanionFiles) {
  // The executable lies elsewhere and has another name; home, given without its separator,
  // holds the files named after the executable.
  InitConversionStateFor(state, "/opt/tools/bin/netconv",
                         tmp.Path().substr(0, tmp.Path().size() - 1));
  WriteFile(tmp.File("NETCONV.INI"), CrLf({"[Settings]", "DestPath=" + tmp.Path(), "Rotation=R0"}));
  WriteFile(tmp.File("NETCONV.ldf"), CrLf({MapLine("DIP14", "TTL")}));
  WriteReport(TwoComponentReport());

  EXPECT_EQ(Convert(), RunResult::kDone);

  EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add DIP14 'U1' R0 (0 0);", "Value U1 74LS00;",
                            "Add DIP14 'U2' R0 (0 0);", "Value U2 74LS04;", "SIGNAL 'GND'",
                            "   'U1' '7'", "   'U2' '7'", "   ;"}));
  EXPECT_EQ(services.log, DoneLog());
}

// Each row gives one answer more than the row before, which moves the stop one prompt further.
// Whatever the run had learned by then is dropped together with the script.
TEST_F(ConversionTest, RunStoppedAtAPromptCommitsNothing) {
  // The old files hold entries for a form the report does not use. They answer none of its
  // questions, but any write to them would show.
  const std::string old_script = CrLf({"the script of the run before"});
  const std::string old_map = CrLf({MapLine("SO8", "LINEAR")});
  const std::string old_pins = CrLf({PinDefinitionLine("LM358~SO8", "OUT", "1")});
  struct Row {
    const char* name;
    std::vector<std::string> answers;  // the run stops at the prompt after these
    std::vector<std::string> log;
    std::vector<std::string> debug;
  };
  const std::string output = "Output File Name : " + ScriptName();
  // The two library stops come before sorting, the two pin stops during the wire pass. A pin that
  // is asked for gets its debug line once it is answered, so the third row shows VCC alone, and
  // the fourth also CLK with the 3 given for it.
  const std::vector<Row> rows = {
      {"at the first library prompt",
       {},
       {output, "Loading components ", "Conversion stopped."},
       {}},
      {"at the second library prompt",
       {"ttl"},
       {output, "Loading components ", "Conversion stopped."},
       {}},
      {"at the first pin prompt, with the library map learned",
       {"ttl", "passive"},
       {output, "Loading components ", "Sorting Components ", "Processing nodes ",
        "Conversion stopped."},
       {"GetPin : \"U1|14|VCC\"  ->  14"}},
      {"at the second pin prompt, with a pin learned",
       {"ttl", "passive", "3"},
       {output, "Loading components ", "Sorting Components ", "Processing nodes ",
        "Conversion stopped."},
       {"GetPin : \"U1|14|VCC\"  ->  14",
        "GetPin : \"U1||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  3"}},
  };
  WriteSettings({"[Header0]", "L0=GRID MM;"});
  // VCC has its number in the report and needs no prompt. CLK and A have none, which makes two pin
  // prompts after the two library prompts, for DIP14 and 0805.
  WriteReport(Report({ComponentLine("74LS74", "U1", "DIP14"), ComponentLine("1K", "R1", "0805")},
                     {"[00001] N1", PinLine("U1", "14", "VCC"), PinLine("U1", "", "CLK"),
                      PinLine("R1", "", "A")}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(ScriptName(), old_script);
    WriteFile(tmp.File("SKELVANE.ldf"), old_map);
    WriteFile(tmp.File("SKELVANE.pdf"), old_pins);
    const std::vector<std::string> before = Listing();

    EXPECT_EQ(Convert(row.answers), RunResult::kStopped);

    EXPECT_EQ(services.log, row.log);
    EXPECT_EQ(services.debug, row.debug);
    // The prompt that ends the run is recorded too, hence one more than the answers.
    EXPECT_EQ(services.prompts.size(), row.answers.size() + 1);
    EXPECT_EQ(Script(), old_script);
    EXPECT_EQ(LibraryMap(), old_map);
    EXPECT_EQ(PinDefinitions(), old_pins);
    // The same names as before the run, so the temporary files of the uncommitted outputs are gone
    // as well.
    EXPECT_EQ(Listing(), before);
  }
}

// Services whose user keeps (or not) the answers of a stopped run, and that raise the stop flag
// when the progress log shows a given line or after a number of debug lines.
class StoppingServices : public FakeServices {
 public:
  using FakeServices::FakeServices;
  // The line is recorded before the flag goes up, so a test finds it in the log, and the run sees
  // the stop at its next poll after it.
  void Log(std::string_view text) override {
    FakeServices::Log(text);
    if (text == stop_at_log) RequestStop();
  }
  // Compared after the line was added, so the count is at least 1 and the default stop_at_debug of
  // 0 never matches.
  void DebugLog(std::string_view text) override {
    FakeServices::DebugLog(text);
    if (debug.size() == stop_at_debug) RequestStop();
  }
  // Notes each question with its count, so that a test can tell a single question from a repeated
  // one or from none.
  bool KeepAnswers(std::int32_t answers) override {
    kept_asked.push_back(answers);
    return keep;
  }
  std::string stop_at_log;
  std::size_t stop_at_debug = 0;
  bool keep = false;
  std::vector<std::int32_t> kept_asked;
};

// The rows stop at the same four prompts as the test before, but here the user is asked about the
// answers. Each row runs once with them kept and once with them discarded.
TEST_F(ConversionTest, RunStoppedWithItsAnswersKeptCommitsTheDatabasesOnly) {
  const std::string old_script = CrLf({"the script of the run before"});
  const std::string old_map = CrLf({MapLine("SO8", "LINEAR")});
  const std::string old_pins = CrLf({PinDefinitionLine("LM358~SO8", "OUT", "1")});
  struct Row {
    std::vector<std::string> answers;  // the run stops at the prompt after these
    std::vector<std::string> map;      // the library map afterwards, after the old line
    std::vector<std::string> pins;     // the pin definitions afterwards, after the old line
  };
  // The additions build up with the answers: the first two go to the library map, and the third, a
  // pin number, to the definitions. The first row has no answers, so keeping changes nothing
  // there.
  const std::vector<Row> rows = {
      {{}, {}, {}},
      {{"ttl"}, {MapLine("DIP14", "TTL")}, {}},
      {{"ttl", "passive"}, {MapLine("DIP14", "TTL"), MapLine("0805", "PASSIVE")}, {}},
      {{"ttl", "passive", "3"},
       {MapLine("DIP14", "TTL"), MapLine("0805", "PASSIVE")},
       {PinDefinitionLine("74LS74~DIP14", "CLK", "3")}},
  };
  WriteSettings({"[Header0]", "L0=GRID MM;"});
  WriteReport(Report({ComponentLine("74LS74", "U1", "DIP14"), ComponentLine("1K", "R1", "0805")},
                     {"[00001] N1", PinLine("U1", "14", "VCC"), PinLine("U1", "", "CLK"),
                      PinLine("R1", "", "A")}));
  for (bool keep : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.answers.size()) + (keep ? " kept" : " discarded"));
      WriteFile(ScriptName(), old_script);
      WriteFile(tmp.File("SKELVANE.ldf"), old_map);
      WriteFile(tmp.File("SKELVANE.pdf"), old_pins);
      const std::vector<std::string> before = Listing();
      StoppingServices user(row.answers);
      user.keep = keep;
      state.InputFileName = tmp.File("board.net");

      EXPECT_EQ(RunConversion(state, user), RunResult::kStopped);

      const std::int32_t given = static_cast<std::int32_t>(row.answers.size());
      // With three answers the record must be {3}: one question with the full count, even though
      // the answers belong to two databases. With none, the question is not put at all.
      EXPECT_EQ(user.kept_asked,
                given == 0 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{given});
      EXPECT_EQ(user.log.back(), "Conversion stopped.");
      EXPECT_EQ(Script(), old_script);
      // Kept answers are added after the old line, which stays; otherwise the file must be the
      // same byte for byte.
      EXPECT_EQ(LibraryMap(), keep ? old_map + CrLf(row.map) : old_map);
      EXPECT_EQ(PinDefinitions(), keep ? old_pins + CrLf(row.pins) : old_pins);
      EXPECT_EQ(Listing(), before);
    }
  }
}

// Here the flag ends the run, not a prompt: the form is in the library map and all pins have
// numbers, so nothing is asked.
TEST_F(ConversionTest, StopFlagEndsTheRunAtAnyPointAndCommitsNothing) {
  WriteSettings({});
  WriteLibraryMap({MapLine("DIP14", "TTL")});
  std::vector<std::string> wires = {"[00001] N1"};
  // A thousand pin lines make the wire pass long enough for the flag to be noticed well before its
  // end.
  for (int i = 0; i < 1000; ++i) wires.push_back(PinLine("U1", std::to_string(i + 1), "P"));
  WriteReport(Report({ComponentLine("74LS74", "U1", "DIP14")}, wires));
  struct Row {
    std::string log;          // the flag goes up when this line is logged
    std::size_t debug = 0;    // or after this many debug lines
  } rows[] = {{"Output File Name : " + ScriptName()},
              {"Loading components "},
              {"Sorting Components "},
              {"Processing nodes "},
              {"", 10}};
  // The first four rows stop at the borders between passes, and the last one in the middle of the
  // wire pass, after 10 pins.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.log + std::to_string(row.debug));
    const std::vector<std::string> before = Listing();
    StoppingServices user;
    user.stop_at_log = row.log;
    user.stop_at_debug = row.debug;
    state.InputFileName = tmp.File("board.net");

    EXPECT_EQ(RunConversion(state, user), RunResult::kStopped);

    EXPECT_EQ(user.log.back(), "Conversion stopped.");
    // The flag may go unnoticed for up to 256 more lines. For the last row that allows 266 debug
    // lines, far fewer than the 1000 a full run would write.
    EXPECT_LE(user.debug.size(), row.debug + 256) << "polled every 256 lines";
    EXPECT_TRUE(user.kept_asked.empty());  // no answers to keep
    EXPECT_EQ(Listing(), before);
  }
}

// A library map and pin definitions that cannot be replaced: the run reports each where it would
// be written, and still writes the script and ends with "Done.".
class UnwritableDatabaseTest : public ConversionFixture {
 protected:
  // The form and the pin are both unknown, so the run learns something for each database and has a
  // reason to write both.
  void WriteInputs() {
    WriteSettings({});
    WriteReport(Report({ComponentLine("74LS74", "U1", "DIP14")},
                       {"[00001] CLK", PinLine("U1", "", "CLK")}));
  }

  // Shared by the tests below, which differ in what makes the databases unwritable. It calls
  // Convert itself, so the obstacles must be in place first.
  void ExpectReportedAndDone() {
    EXPECT_EQ(Convert({"ttl", "3"}), RunResult::kDone);

    EXPECT_EQ(services.prompts,
              (std::vector<std::string>{"Enter Library: Component : DIP14",
                                        "Enter PIN number: Pin 'CLK' U1 (74LS74 DIP14)"}));
    // Each failure stands at the end of the pass that learned the entries: the library map before
    // sorting, the pin definitions after the nodes.
    EXPECT_EQ(services.log,
              (std::vector<std::string>{"Output File Name : " + ScriptName(), "Loading components ",
                                        "Couldn't create " + tmp.File("SKELVANE.ldf"),
                                        "Sorting Components ", "Processing nodes ",
                                        "Couldn't create " + tmp.File("SKELVANE.pdf"), "Done."}));
    EXPECT_EQ(services.debug,
              (std::vector<std::string>{
                  "GetPin : \"U1||CLK\"  Form=\"DIP14\"  Type=\"74LS74\"  UserInput  ->  3",
                  "Saving New Pin Definitions", "Done Saving Pin Definitions"}));
    // The answers still serve the run that took them: TTL and pin 3 reach the script although
    // neither could be stored.
    EXPECT_EQ(Script(), CrLf({"Use TTL;", "Add DIP14 'U1'  (0 0);", "Value U1 74LS74;",
                              "SIGNAL 'CLK'", "   'U1' '3'", "   ;"}));
    EXPECT_TRUE(state.DatabasesNotSaved);
  }
};

TEST_F(UnwritableDatabaseTest, DirectoryInPlaceOfADatabase) {
  // A directory cannot be read as a database either, so every form and pin is asked for.
  WriteInputs();
  std::filesystem::create_directory(tmp.File("SKELVANE.ldf"));
  std::filesystem::create_directory(tmp.File("SKELVANE.pdf"));

  ExpectReportedAndDone();

  // One reason for each database, its path followed by the system's own text, in the order in
  // which they were to be saved.
  EXPECT_EQ(services.problems,
            (std::vector<std::string>{tmp.File("SKELVANE.ldf") + ": Is a directory",
                                      tmp.File("SKELVANE.pdf") + ": Is a directory"}));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.File("SKELVANE.ldf")));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.File("SKELVANE.pdf")));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf",
                                                 "SKELVANE.pdf", "board.net"}));
}

TEST_F(UnwritableDatabaseTest, ReadOnlyDatabase) {
  WriteInputs();
  const std::string map = CrLf({MapLine("SO8", "LINEAR")});
  const std::string pins = CrLf({PinDefinitionLine("LM358~SO8", "OUT", "1")});
  WriteLibraryMap({MapLine("SO8", "LINEAR")});
  WritePinDefinitions({PinDefinitionLine("LM358~SO8", "OUT", "1")});
  // Only the files lose their write permission, while the folder keeps its own. On POSIX systems a
  // rename over them would still succeed, so the run has to respect the file's permission itself.
  for (const char* name : {"SKELVANE.ldf", "SKELVANE.pdf"}) {
    std::filesystem::permissions(tmp.File(name), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  }
  // Opened for appending, so that the trial leaves the contents alone if it succeeds. It does
  // succeed for a user such as root, whom file permissions do not stop, and the test would then
  // have nothing to show.
  if (std::ofstream(tmp.File("SKELVANE.ldf"), std::ios::app)) {
    GTEST_SKIP() << "this user may write read-only files";
  }

  ExpectReportedAndDone();

  EXPECT_EQ(LibraryMap(), map);
  EXPECT_EQ(PinDefinitions(), pins);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BOARD.SCR", "SKELVANE.INI", "SKELVANE.ldf",
                                                 "SKELVANE.pdf", "board.net"}));
}

TEST_F(UnwritableDatabaseTest, DatabaseThatFailsToReadIsLeftAsItIs) {
  // /proc/self/mem opens as a regular file, and its first read fails: a database that exists
  // but cannot be read. The run goes on without it and never replaces it.
#ifdef _WIN32
  GTEST_SKIP() << "no /proc here";
#endif
  std::ifstream probe("/proc/self/mem");
  char byte;
  // The test needs a file that opens and then fails to read. If it does not open, or the byte can
  // be read, the condition cannot be set up here and the test is skipped.
  if (!probe || probe.read(&byte, 1)) GTEST_SKIP() << "no /proc/self/mem that fails to read";
  WriteInputs();
  // The links stand under the database names, and the run follows them, which the input/output
  // errors expected below confirm.
  std::filesystem::create_symlink("/proc/self/mem", tmp.File("SKELVANE.ldf"));
  std::filesystem::create_symlink("/proc/self/mem", tmp.File("SKELVANE.pdf"));

  ExpectReportedAndDone();

  EXPECT_EQ(services.problems,
            (std::vector<std::string>{tmp.File("SKELVANE.ldf") + ": Input/output error",
                                      tmp.File("SKELVANE.pdf") + ": Input/output error"}));
  // Replacing a database by renaming a new file over it would have turned the link into a regular
  // file, so a remaining link means that no replacement took place.
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("SKELVANE.ldf")));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("SKELVANE.pdf")));
}

TEST_F(ConversionTest, DatabasesSavedLeaveTheFlagClear) {
  WriteSettings({});
  WriteReport(TwoComponentReport());
  // The answer gives the run a library entry to save. Without one there would be no database to
  // write, and the clear flag would say nothing about saving.
  EXPECT_EQ(Convert({"ttl"}), RunResult::kDone);
  EXPECT_FALSE(state.DatabasesNotSaved);
  EXPECT_TRUE(services.problems.empty());
}

}  // namespace
}  // namespace skelvane::testing
