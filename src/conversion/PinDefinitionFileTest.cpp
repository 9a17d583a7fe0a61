/*
 * Checks the column shape of a pin definition line in both directions, parsing and writing, with
 * long names and long lines left off.
 */
#include "conversion/PinDefinitionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

// Cuts as well as pads, so a text longer than its column cannot push the next one along.
std::string Pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

TEST(ParsePinDefinitionLine, KeyNameAndFiveNumberColumnsAfterTrimming) {
  struct Row {
    std::string line;
    bool taken;
    std::string key, pin_name, number;
  };
  const std::string key = Pad("74LS74~DIP14", 40);
  // The second row's two leading blanks must go before the columns are counted, or each field
  // would start two columns late.
  const std::vector<Row> rows = {
      {key + Pad("CLK", 16) + "3", true, "74LS74~DIP14", "CLK", "3"},
      {"  " + Pad("74ls74~dip14", 40) + Pad("clk", 16) + "12", true, "74LS74~DIP14", "CLK", "12"},
      {key + Pad("CLK", 16) + "1234567", true, "74LS74~DIP14", "CLK", "12345"},  // 57-61 only
      {key + Pad("CLK", 16) + "x1", true, "74LS74~DIP14", "CLK", "X1"},
      // A number written past column 61 leaves the number columns blank.
      {key + Pad("CLK", 16) + "     7", true, "74LS74~DIP14", "CLK", ""},
      {key + "PIN-NAME-16CHARS", false, "", "", ""},  // 56 characters: no number column
      {key + "CLK", false, "", "", ""},               // shortened by a hand edit
      {"", false, "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE('"' + row.line + '"');
    PinDefinition definition;
    ASSERT_EQ(ParsePinDefinitionLine(row.line, &definition), row.taken);
    // A refused line leaves the definition unset, so there are no fields to compare.
    if (!row.taken) continue;
    EXPECT_EQ(definition.key.str(), row.key);
    EXPECT_EQ(definition.pin_name.str(), row.pin_name);
    EXPECT_EQ(definition.number.str(), row.number);
  }
}

TEST(PinDefinitionLine, KeyAndPinNamePaddedOrCutThenTheNumber) {
  EXPECT_EQ(PinDefinitionLine("74LS74~DIP14", "CLK", "3").str(),
            Pad("74LS74~DIP14", 40) + Pad("CLK", 16) + "3");
  // With allow_long left false, the 45-character key is cut to 40 and the 20-character pin name to
  // 16, where the long line would have kept both.
  const std::string long_key(45, 'K');
  EXPECT_EQ(PinDefinitionLine(long_key, "A-VERY-LONG-PIN-NAME", "12").str(),
            std::string(40, 'K') + "A-VERY-LONG-PIN-" + "12");
}

}  // namespace
}  // namespace skelvane
