// The LongNames setting: names longer than every fixed column width are kept whole, stored in the
// long lines of the databases, and read back so that a second run asks nothing; without the
// setting the same inputs are cut as always, and a long line written by another run survives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "conversion/Components.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionFixture.h"
#include "conversion/ConversionState.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "conversion/ResolutionSheet.h"

namespace skelvane::testing {
namespace {

TEST(ParseLongNames, OneOrYesInAnyCaseAnythingElseIsOff) {
  const std::vector<std::pair<std::string, bool>> rows = {
      {"1", true},   {"Yes", true},  {"  yes ", true}, {"YES", true}, {"", false},
      {"0", false},  {"No", false},  {"true", false},  {"Y", false}, {"1 1", false},
      {"Yes;", false}, {"\t1", false},
  };
  for (const auto& [value, on] : rows) {
    EXPECT_EQ(ParseLongNames(value), on) << '"' << value << '"';
  }
}

TEST(LongLines, ReadWholeWhateverTheSettingAndWrittenOnlyForWhatDoesNotFit) {
  LibraryMapEntry entry;
  for (bool long_names : {false, true}) {
    ASSERT_TRUE(ParseLibraryMapLine("\tconn_header_2x20_pitch_254\tconnectors_lib  ", &entry,
                                    long_names));
    EXPECT_EQ(entry.form.str(), "CONN_HEADER_2X20_PITCH_254");
    EXPECT_EQ(entry.library.str(), "CONNECTORS_LIB");
  }
  // Not two fields, or no form: read by the columns as always (and so ignored here).
  EXPECT_FALSE(ParseLibraryMapLine("\tDIP14\tTTL\tX", &entry));
  EXPECT_FALSE(ParseLibraryMapLine("\t\tTTL", &entry));
  // Under LongNames the library of a columns line is read to its end.
  ASSERT_TRUE(ParseLibraryMapLine("DIP14               TTL_PARTS_LIB", &entry, true));
  EXPECT_EQ(entry.library.str(), "TTL_PARTS_LIB");

  EXPECT_EQ(LibraryMapLine({"DIP14", "TTL"}).str(), "DIP14               TTL");
  EXPECT_EQ(LibraryMapLine({"DIP14", "TTL_PARTS"}).str(), "\tDIP14\tTTL_PARTS");
  EXPECT_EQ(LibraryMapLine({std::string(21, 'F'), ""}).str(), "\t" + std::string(21, 'F') + "\t");
  // A TAB in a field or a line beyond 255 bytes falls back to the columns.
  EXPECT_EQ(LibraryMapLine({"A\tB", "TTL_PARTS"}).str(), "A\tB                 TTL_PARTS");
  EXPECT_EQ(LibraryMapLine({std::string(200, 'F'), std::string(60, 'L')}).str(),
            std::string(20, 'F') + std::string(60, 'L'));

  PinDefinition pin;
  for (bool long_names : {false, true}) {
    ASSERT_TRUE(ParsePinDefinitionLine("\tconn~header\tvcc_main_supply_pin\tA4,B4,A9,B9", &pin,
                                       long_names));
    EXPECT_EQ(pin.key.str(), "CONN~HEADER");
    EXPECT_EQ(pin.pin_name.str(), "VCC_MAIN_SUPPLY_PIN");
    EXPECT_EQ(pin.number.str(), "A4,B4,A9,B9");
  }
  EXPECT_FALSE(ParsePinDefinitionLine("\tCONN~HEADER\tVCC", &pin));
  // Under LongNames the number of a columns line is read to its end.
  const std::string columns = Pad("CONN~HEADER", 40) + Pad("VCC", 16) + "A4,B4,A9,B9";
  ASSERT_TRUE(ParsePinDefinitionLine(columns, &pin, true));
  EXPECT_EQ(pin.number.str(), "A4,B4,A9,B9");
  ASSERT_TRUE(ParsePinDefinitionLine(columns, &pin, false));
  EXPECT_EQ(pin.number.str(), "A4,B4");

  EXPECT_EQ(skelvane::PinDefinitionLine("CONN~HEADER", "VCC", "12345", true).str(),
            Pad("CONN~HEADER", 40) + Pad("VCC", 16) + "12345");
  EXPECT_EQ(skelvane::PinDefinitionLine("CONN~HEADER", "VCC", "123456", true).str(),
            "\tCONN~HEADER\tVCC\t123456");
  EXPECT_EQ(skelvane::PinDefinitionLine(std::string(41, 'K'), "VCC", "1", true).str(),
            "\t" + std::string(41, 'K') + "\tVCC\t1");
  EXPECT_EQ(skelvane::PinDefinitionLine("K", std::string(17, 'P'), "1", true).str(),
            "\tK\t" + std::string(17, 'P') + "\t1");
  // Without leave, the columns cut as always.
  EXPECT_EQ(skelvane::PinDefinitionLine(std::string(41, 'K'), "VCC", "123456", false).str(),
            std::string(40, 'K') + Pad("VCC", 16) + "123456");
}

class LongNamesTest : public ConversionFixture {
 protected:
  // A package of 34 characters, a type of 30 (so the key has 65), a report named with 15.
  static constexpr std::string_view kForm = "CONN_HEADER_2X20_PITITCH_2.54MM_SMD1";
  static constexpr std::string_view kType = "HEADER-2X20-FEMALE-GOLD-PLATED";

  void WriteLongReport() {
    WriteFile(tmp.File("rf-connector-v2.net"),
              Report({ComponentLine(kType, "J1", kForm), ComponentLine("74LS00", "U1", "DIP14")},
                     {"[00001] VCC", PinLine("J1", "", "VCC"), PinLine("U1", "", "VCC")}));
  }

  RunResult ConvertLong(const std::vector<std::string>& answers) {
    services = FakeServices(answers);
    state.InputFileName = tmp.File("rf-connector-v2.net");
    return RunConversion(state, services);
  }

  const std::vector<std::string> kAnswers = {"connectors_long_library", "ttl", "123456", "14"};
  const std::string kKey = std::string(kType) + "~" + std::string(kForm);
};

TEST_F(LongNamesTest, NamesKeptWholeAndTheSecondRunAsksNothing) {
  WriteSettings({"LongNames= Yes ", "[Header0]", "L0=; %n for %N"});
  WriteLongReport();

  ASSERT_EQ(ConvertLong(kAnswers), RunResult::kDone);
  EXPECT_EQ(services.prompts,
            (std::vector<std::string>{
                "Enter Library: Component : " + std::string(kForm),
                "Enter Library: Component : DIP14",
                "Enter PIN number: Pin 'VCC' J1 (" + std::string(kType) + " " + std::string(kForm) + ")",
                "Enter PIN number: Pin 'VCC' U1 (74LS00 DIP14)",
            }));
  const std::string script = CrLf({
      "; RF-CONNECTOR-V2 for RF-CONNECTOR-V2",
      "Use CONNECTORS_LONG_LIBRARY;",
      "Add " + std::string(kForm) + " 'J1'  (0 0);",
      "Value J1 " + std::string(kType) + ";",
      "Use TTL;",
      "Add DIP14 'U1'  (0 0);",
      "Value U1 74LS00;",
      "SIGNAL 'VCC'",
      "   'J1' '123456'",
      "   'U1' '14'",
      "   ;",
  });
  const std::string script_name = tmp.File("RF-CONNECTOR-V2.SCR");
  EXPECT_EQ(ReadFile(script_name), script);
  const std::string map = CrLf({"\t" + std::string(kForm) + "\tCONNECTORS_LONG_LIBRARY",
                                MapLine("DIP14", "TTL")});
  const std::string pins =
      CrLf({"\t" + kKey + "\tVCC\t123456", PinDefinitionLine("74LS00~DIP14", "VCC", "14")});
  EXPECT_EQ(LibraryMap(), map);
  EXPECT_EQ(PinDefinitions(), pins);
  EXPECT_EQ(services.debug.back(), "Done Saving Pin Definitions");

  ASSERT_EQ(ConvertLong({}), RunResult::kDone);
  EXPECT_TRUE(services.prompts.empty());
  EXPECT_EQ(ReadFile(script_name), script);
  EXPECT_EQ(LibraryMap(), map);
  EXPECT_EQ(PinDefinitions(), pins);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"RF-CONNECTOR-V2.SCR", "SKELVANE.INI",
                                                 "SKELVANE.ldf", "SKELVANE.pdf",
                                                 "rf-connector-v2.net"}));
  // The parts view's records keep the wide columns; the accessors read them.
  ASSERT_EQ(state.PartsDb.Count(), 2);
  EXPECT_EQ(state.PartsDb.View(0).size(), kLongRecordSize);
  EXPECT_EQ(RecordLibrary(state.PartsDb.View(0)), "CONNECTORS_LONG_LIBRARY");
  EXPECT_EQ(RecordReference(state.PartsDb.View(0)), "J1");
  EXPECT_EQ(RecordType(state.PartsDb.View(0)), kType);
  EXPECT_EQ(RecordForm(state.PartsDb.View(0)), kForm);
}

TEST_F(LongNamesTest, WithoutTheSettingNamesAreCutAndLongLinesOfOtherRunsSurvive) {
  WriteSettings({"LongNames=2", "[Header0]", "L0=; %n"});
  WriteLongReport();
  // A long line that a run with LongNames wrote; a run without the setting keeps it whole.
  const std::string other_map = "\tSOME_VERY_LONG_PACKAGE_NAME\tWHOLE_LIBRARY";
  const std::string other_pin = "\tSOME~VERY_LONG_PACKAGE_NAME\tVCC\t123456";
  WriteLibraryMap({other_map});
  WritePinDefinitions({other_pin});

  ASSERT_EQ(ConvertLong(kAnswers), RunResult::kDone);
  EXPECT_EQ(ReadFile(tmp.File("RF-CONNE.SCR")),
            CrLf({
                "; RF-CONNE",
                "Use CONNECTO;",
                "Add CONN_HEADER_2X20_PIT 'J1'  (0 0);",
                "Value J1 " + std::string(kType) + ";",
                "Use TTL;",
                "Add DIP14 'U1'  (0 0);",
                "Value U1 74LS00;",
                "SIGNAL 'VCC'",
                "   'J1' '123456'",
                "   'U1' '14'",
                "   ;",
            }));
  EXPECT_EQ(LibraryMap(), CrLf({other_map, MapLine("CONN_HEADER_2X20_PIT", "CONNECTO"),
                                MapLine("DIP14", "TTL")}));
  EXPECT_EQ(PinDefinitions(),
            CrLf({other_pin,
                  PinDefinitionLine(kKey.substr(0, 40), "VCC", "123456").substr(0, 56) + "123456",
                  PinDefinitionLine("74LS00~DIP14", "VCC", "14")}));
  // The cut key does not match when read back: the pin is asked again, as always.
  ASSERT_EQ(ConvertLong({"123456"}), RunResult::kDone);
  EXPECT_EQ(services.prompts.size(), 1u);
}

TEST_F(LongNamesTest, TheSheetNamesThePartsOfALongPackageAndSuggestsALearnedLongLine) {
  WriteSettings({"LongNames=1"});
  // A package of 29 characters that a run learned, and one that only differs in its dashes.
  WriteLibraryMap({"\tCONN-HEADER-2X20-PITCH-2.54MM\tCONN"});
  WriteReport(WideReport({WideComponentLine("CONN 40", "J1", "CONN_HEADER_2X20_PITCH_2.54MM"),
                          WideComponentLine("CONN 40", "J2", "CONN-HEADER-2X20-PITCH-2.54MM")},
                         {"[00001] N1", WidePinLine("J1", "1", "A"), WidePinLine("J2", "1", "A")}));
  state.InputFileName = tmp.File("board.net");
  std::vector<SheetRow> rows;
  std::string failure;
  ASSERT_TRUE(CheckConversion(state, &rows, &failure)) << failure;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].package, "CONN_HEADER_2X20_PITCH_2.54MM");
  EXPECT_EQ(rows[0].references, std::vector<std::string>{"J1"});
  EXPECT_EQ(rows[0].suggestion, "CONN");
}

}  // namespace
}  // namespace skelvane::testing
