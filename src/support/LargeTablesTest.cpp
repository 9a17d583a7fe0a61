// The memory of the large tables: small and large requests alike give memory that holds what is
// written to it, and an index whose slots pass into large pages keeps its texts through the move.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/LargeTables.h"
#include "support/TextIndex.h"

namespace skelvane::testing {
namespace {

TEST(LargeTables, TablesOnBothSidesOfTheLargeSizeHoldTheirValues) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{40}, kLargeTableBytes - 8,
                            kLargeTableBytes, kLargeTableBytes + 3 * 4096 + 8}) {
    std::vector<std::uint64_t, TableAllocator<std::uint64_t>> table(bytes / 8);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = i * 31;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % alignof(std::uint64_t), 0u);
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], i * 31) << bytes;
    table.push_back(7);  // grows into a new table and gives the old one back
    EXPECT_EQ(table.back(), 7u);
    if (bytes >= 8) {
      EXPECT_EQ(table[bytes / 8 - 1], (bytes / 8 - 1) * 31);
    }
  }
}

TEST(LargeTables, AnIndexKeepsItsTextsAsItsSlotsGrowPastTheLargeSize) {
  TextIndex index;
  constexpr std::int32_t kTexts = 400000;  // some 6 MB of slots at three in four
  for (std::int32_t n = 0; n < kTexts; ++n) {
    ASSERT_TRUE(index.Add((n % 2 ? "R" : "CONNECTOR-") + std::to_string(n), n));
  }
  for (std::int32_t n = 0; n < kTexts; n += 997) {
    EXPECT_EQ(index.Find((n % 2 ? "R" : "CONNECTOR-") + std::to_string(n)), n);
  }
  EXPECT_EQ(index.Find("R0"), -1);
  index.Clear();
  EXPECT_EQ(index.Find("R1"), -1);
}

}  // namespace
}  // namespace skelvane::testing
