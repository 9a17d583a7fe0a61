// Suggestions for the questions of a sheet: the cases that must get one and those that must not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/Catalogue.h"
#include "conversion/ResolutionSheet.h"
#include "conversion/Suggestions.h"

namespace skelvane::testing {
namespace {

TEST(NormalisedPackage, UpperCaseWithoutBlanksDashesUnderscoresAndDots) {
  EXPECT_EQ(NormalisedPackage("SOT-23"), "SOT23");
  EXPECT_EQ(NormalisedPackage("sot23"), "SOT23");
  EXPECT_EQ(NormalisedPackage(" So_t.2 3-"), "SOT23");
  EXPECT_EQ(NormalisedPackage("SOT/23"), "SOT/23");
}

TEST(SuggestLibrary, FromTheCatalogueThenAlikeNamesThenAFamilyThatAgrees) {
  const std::vector<LibraryEntry> map = {
      {"SOT-23", "TRANS"},          {"SOT_23", "TRANS"},          {"0805", "RESC"},
      {"08-05", "CAPC"},            {"DIP14", "TTL"},             {"SO8", ""},
      {"QFN.32", "IC"},             {"C0603_0.90MM_HD", "C"},     {"C0603_0.90MM_LD", "C"},
      {"R0402_1MM_HD", "R"},        {"R0402_1MM_LD", "RESC"},     {"LED_0805_RED", "LED"},
  };
  Catalogue catalogue;
  catalogue.set = true;
  catalogue.packages["R0805"] = {"RCL"};
  catalogue.packages["DIP14"] = {"TTL", "DIL"};
  catalogue.packages["0603"] = {"R", "RESC"};
  catalogue.packages["LED_0805_RED"] = {"LED"};
  struct Row {
    std::string package;
    std::string suggestion;  // empty: none
    std::string why;
    const Catalogue* catalogue = nullptr;
  } rows[] = {
      {"sot23", "TRANS", "like packages SOT-23, SOT_23"},
      {"SOT 23", "TRANS", "like packages SOT-23, SOT_23"},
      {"dip-14", "TTL", "like package DIP14"},
      {"QFN32", "IC", "like package QFN.32"},
      {"0805", "", ""},       // two spellings, two libraries
      {"SOT-223", "", ""},    // a different package
      {"DIP", "", ""},        // a prefix is not the same name
      {"SO-8", "", ""},       // the map's library is empty: no answer a prompt takes
      {"--", "", ""},         // nothing left to compare
      // Near twins: every learned package of the family maps to one library.
      {"C0603_0.90MM_MD", "C", "like C0603_0.90MM_HD, C0603_0.90MM_LD, same family C0603_0.90MM"},
      {"R0402_1MM_MD", "", ""},       // the family's packages disagree
      {"C0603_0.95MM_HD", "", ""},    // another family
      {"LED_0805_BLUE", "LED", "like LED_0805_RED, same family LED_0805"},
      // The catalogue: one library is the suggestion; several are the choices, and a suggestion
      // of the map stands only when it is one of them.
      {"r0805", "RCL", "in the catalogue under RCL", &catalogue},
      {"LED_0805_RED", "LED", "in the catalogue under LED", &catalogue},
      {"DIP14", "TTL", "like package DIP14; in the catalogue under TTL, DIL", &catalogue},
      {"0603", "", "in the catalogue under R, RESC", &catalogue},
      {"sot23", "TRANS", "like packages SOT-23, SOT_23", &catalogue},
  };
  for (const Row& row : rows) {
    std::string suggestion, why;
    EXPECT_EQ(SuggestLibrary(row.package, map, row.catalogue, &suggestion, &why),
              !row.suggestion.empty())
        << row.package;
    EXPECT_EQ(suggestion, row.suggestion) << row.package;
    EXPECT_EQ(why, row.why) << row.package;
  }
}

TEST(SuggestPin, SameTypeAndPinUnderExactlyOneOtherPackageOrAPadName) {
  const std::vector<PinEntry> pins = {
      {"74LS74~DIP14", "CLK", "3"},  {"74LS74~DIP14", "CLK", "9"},  // the first counts
      {"74LS74~SO14", "D", "2"},     {"74LS74~DIP14", "D", "2"},    // two other packages
      {"LM358~SO8", "OUT", "1"},     {"LM358X~DIP8", "VCC", "8"},   // another type
      {"NRF~QFN", "SWD", "A4,B4"},   {"NRF~AQFN", "SWC", "AA24"},
      // A key of more than 40 characters, cut as the file keeps it.
      {"MICROMOD 2222 CARD EDGE FINGER~MICROMOD-", "GND", "1"},
  };
  struct Row {
    std::string type, package, pin;
    bool pad_names;
    std::string suggestion;  // empty: none
    std::string why;
  } rows[] = {
      {"74LS74", "SO14", "clk", false, "3",
       "from package DIP14 (check: pinouts differ between packages)"},
      {"74ls74", "dip14", "CLK", false, "", ""},   // its own package: that is no other
      {"74LS74", "TSSOP14", "D", false, "", ""},   // two other packages, even agreeing
      {"LM358", "DIP8", "VCC", false, "", ""},     // only another type has it
      {"LM358", "DIP8", "OUT", false, "1",
       "from package SO8 (check: pinouts differ between packages)"},
      {"NRF", "QFN2", "SWC", false, "", ""},       // a pad name where the prompt takes none
      {"NRF", "QFN2", "SWC", true, "AA24",
       "from package AQFN (check: pinouts differ between packages)"},
      {"NRF", "QFN2", "SWD", true, "", ""},        // a list: only a cut field's prompt takes one
      {"BGA", "BGA256", "a1", true, "A1", "the pin name is a pad name"},
      {"BGA", "BGA256", "A1", false, "", ""},      // the narrow layout has no pad names
      {"BGA", "BGA256", "GND", true, "", ""},      // letters alone name a signal
      {"BGA", "BGA256", "A-1", true, "", ""},
      {"Micromod 2222 Card Edge Finger", "MICROMOD-CARD--M2--2", "GND", true, "", ""},
      {"Micromod 2222 Card Edge Finger", "MICROMOD-", "GND", true, "", ""},
      {"Micromod 2222 Card Edge Finger", "M2", "GND", true, "1",
       "from package MICROMOD- (check: pinouts differ between packages)"},
  };
  for (const Row& row : rows) {
    std::string suggestion, why;
    SCOPED_TRACE(row.type + " " + row.package + " " + row.pin);
    EXPECT_EQ(SuggestPin(row.type, row.package, row.pin, row.pad_names, pins, &suggestion, &why),
              !row.suggestion.empty());
    EXPECT_EQ(suggestion, row.suggestion);
    EXPECT_EQ(why, row.why);
  }
}

}  // namespace
}  // namespace skelvane::testing
