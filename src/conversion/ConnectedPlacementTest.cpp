// The connected order: a permutation of the grid's cells, the same every time, short airwires
// where the best order is known, and large nets that do not pull everything together.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "conversion/ConnectedPlacement.h"

namespace skelvane::testing {
namespace {

// A board of part_count parts with the given nets, each a list of parts.
BoardNets Nets(std::int32_t part_count, const std::vector<std::vector<std::int32_t>>& lists) {
  BoardNets nets;
  nets.part_count = part_count;
  nets.pins.assign(part_count, 0);
  for (const auto& list : lists) {
    nets.names.push_back("N" + std::to_string(nets.names.size()));
    for (std::int32_t part : list) {
      nets.parts.push_back(part);
      ++nets.pins[part];
    }
    nets.start.push_back(static_cast<std::int32_t>(nets.parts.size()));
  }
  return nets;
}

std::int64_t LengthOf(const BoardNets& nets, const GridCells& cells,
                      const std::vector<std::int32_t>& order) {
  std::vector<BoardPoint> positions(order.size());
  for (std::size_t cell = 0; cell < order.size(); ++cell) {
    positions[order[cell]] = cells.positions[cell];
  }
  return AirwireLength(nets, positions);
}

// A random board: nets of two to five parts, and a ground net on a third of the parts.
BoardNets RandomBoard(std::int32_t part_count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> part(0, part_count - 1);
  std::vector<std::vector<std::int32_t>> lists;
  for (std::int32_t i = 0; i < part_count; ++i) {
    std::vector<std::int32_t> list = {i};
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) {
      std::int32_t other = part(random);
      if (std::find(list.begin(), list.end(), other) == list.end()) list.push_back(other);
    }
    lists.push_back(list);
  }
  std::vector<std::int32_t> ground;
  for (std::int32_t i = 0; i < part_count; i += 3) ground.push_back(i);
  lists.push_back(ground);
  return Nets(part_count, lists);
}

TEST(ConnectedOrder, FillsEachCellOnceAndAlwaysTheSame) {
  struct Row {
    std::int32_t parts;
    std::int32_t inc_x, inc_y, max_x;
  };
  // Full rows, a short last row, a single row, a single column, a grid whose steps are 0.
  const std::vector<Row> rows = {{500, 10, -10, 95}, {501, 10, -10, 95}, {37, 5, 5, 1000},
                                 {40, 10, 10, 0},    {12, 0, 0, 0},      {1, 10, 10, 100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.parts << " parts, max x " << row.max_x);
    BoardNets nets = RandomBoard(row.parts, 11);
    GridCells cells = GridCellsOf(row.parts, row.inc_x, row.inc_y, row.max_x);

    std::vector<std::int32_t> order = ConnectedOrder(nets, cells);

    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> all(row.parts);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(ConnectedOrder(nets, cells), order);
  }
}

TEST(ConnectedOrder, FindsTheBestOrderOfSmallBoards) {
  struct Row {
    const char* name;
    std::int32_t parts;
    std::vector<std::vector<std::int32_t>> nets;
    std::int32_t max_x;
    std::int64_t best;
  };
  const std::vector<Row> rows = {
      // A chain of five scrambled among the references, on rows of three: it snakes through
      // the cells, one step a link.
      {"chain", 6, {{0, 3}, {3, 1}, {1, 5}, {5, 2}, {2, 4}}, 20, 50},
      // A ring of four on two rows of two: around the square, 4 steps; in the grid order 6.
      {"ring", 4, {{0, 3}, {3, 1}, {1, 2}, {2, 0}}, 10, 40},
      // A chip with four decoupling capacitors, each on a net of its own with one of its pins,
      // on rows of three: the chip in the middle of the first two rows, the capacitors beside.
      {"chip", 5, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}, 20, 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BoardNets nets = Nets(row.parts, row.nets);
    GridCells cells = GridCellsOf(row.parts, 10, -10, row.max_x);

    std::vector<std::int32_t> order = ConnectedOrder(nets, cells);

    EXPECT_EQ(LengthOf(nets, cells, order), row.best);
  }
}

TEST(ConnectedOrder, LargeNetsDoNotPullPartsAwayFromTheirPartners) {
  // Forty pairs, each on a net of its own, and every part on one ground net: each pair still
  // ends side by side (one step apart), and the whole is shorter than the grid order.
  std::vector<std::vector<std::int32_t>> lists;
  std::vector<std::int32_t> ground;
  for (std::int32_t i = 0; i < 40; ++i) lists.push_back({i, 79 - i});
  for (std::int32_t i = 0; i < 80; ++i) ground.push_back(i);
  lists.push_back(ground);
  BoardNets nets = Nets(80, lists);
  GridCells cells = GridCellsOf(80, 10, -10, 90);

  std::vector<std::int32_t> order = ConnectedOrder(nets, cells);

  std::vector<BoardPoint> positions(80);
  for (std::size_t cell = 0; cell < order.size(); ++cell)
    positions[order[cell]] = cells.positions[cell];
  for (std::int32_t i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ManhattanDistance(positions[i], positions[79 - i]), 10);
  }
  std::vector<std::int32_t> grid(80);
  std::iota(grid.begin(), grid.end(), 0);
  EXPECT_LT(LengthOf(nets, cells, order), LengthOf(nets, cells, grid));
}

TEST(GridCellsOf, GivesTheCellsAndTheWidthOfARow) {
  GridCells cells = GridCellsOf(5, 10, -10, 25);

  EXPECT_EQ(cells.positions,
            (std::vector<BoardPoint>{{0, 0}, {10, 0}, {20, 0}, {0, -10}, {10, -10}}));
  EXPECT_EQ(cells.row_width, 3);
  EXPECT_EQ(GridCellsOf(4, 10, 10, 1000).row_width, 4);
  EXPECT_EQ(GridCellsOf(4, 10, 10, -1).row_width, 1);
}

}  // namespace
}  // namespace skelvane::testing
