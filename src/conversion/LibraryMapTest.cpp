/*
 * Checks the column form of library map lines with long names off: what parsing takes or ignores,
 * how an entry is laid out, and that a written line reads back as the same entry.
 */
#include "conversion/LibraryMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

TEST(ParseLibraryMapLine, ColumnsAfterTrimmingAndLinesWithoutALibraryIgnored) {
  struct Row {
    std::string line;
    bool taken;
    std::string form, library;
  };
  // The columns are counted blindly: the 22 characters of TO-220-3-VERTICAL-LONG split after the
  // 20th, which leaves "NG" as the library.
  const std::vector<Row> rows = {
      {"DIP14               TTL", true, "DIP14", "TTL"},
      {"  dip14               ttl  ", true, "DIP14", "TTL"},       // trimmed first
      {"SO 8                LIN", true, "SO 8", "LIN"},            // inner blanks stay
      {"DIP14               LONGLIBRARY", true, "DIP14", "LONGLIBR"},  // columns 21-28
      {"TO-220-3-VERTICAL-LONG", true, "TO-220-3-VERTICAL-LO", "NG"},
      {"DIP14", false, "", ""},                                    // a form alone
      {"DIP14               ", false, "", ""},                     // 20 characters or fewer
      {"12345678901234567890", false, "", ""},
      {"", false, "", ""},
  };
  for (const Row& row : rows) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE('"' + row.line + '"');
    LibraryMapEntry entry;
    ASSERT_EQ(ParseLibraryMapLine(row.line, &entry), row.taken);
    if (!row.taken) continue;
    EXPECT_EQ(entry.form.str(), row.form);
    EXPECT_EQ(entry.library.str(), row.library);
  }
}

TEST(LibraryMapLine, FormPaddedTo20ThenTheLibrary) {
  EXPECT_EQ(LibraryMapLine({"DIP14", "TTL"}).str(), "DIP14               TTL");
  // A form of exactly 20 characters gets no padding, so the library follows without a blank.
  EXPECT_EQ(LibraryMapLine({"TO-220-3-VERTICAL-LO", "X"}).str(), "TO-220-3-VERTICAL-LOX");
  LibraryMapEntry back;
  // Reading back must drop the padding but keep the blank inside "SO 8".
  ASSERT_TRUE(ParseLibraryMapLine(LibraryMapLine({"SO 8", "LIN"}).view(), &back));
  EXPECT_EQ(back.form.str(), "SO 8");
  EXPECT_EQ(back.library.str(), "LIN");
}

}  // namespace
}  // namespace skelvane
