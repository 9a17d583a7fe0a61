// The nearest free cell, against a look at every cell, on grids of several shapes while they
// fill: the cell found must be the nearest, and of equally near ones the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "conversion/FreeCells.h"

namespace skelvane::testing {
namespace {

// Of the cells in the most_rows rows with a free cell nearest to row (the upper of two equally
// near first), the free one nearest to (column, row).
std::int32_t NearestByLook(const std::vector<bool>& taken, std::int32_t width, std::int64_t step_x,
                           std::int64_t step_y, std::int32_t column, std::int32_t row,
                           std::int32_t most_rows) {
  std::vector<std::int32_t> open_rows;
  for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(taken.size()); ++cell) {
    if (!taken[cell] && (open_rows.empty() || open_rows.back() != cell / width)) {
      open_rows.push_back(cell / width);
    }
  }
  std::stable_sort(open_rows.begin(), open_rows.end(), [row](std::int32_t a, std::int32_t b) {
    return std::abs(a - row) < std::abs(b - row);
  });
  if (open_rows.size() > static_cast<std::size_t>(most_rows)) open_rows.resize(most_rows);
  std::vector<bool> asked(taken.size() / width + 1, false);
  for (std::int32_t r : open_rows) asked[r] = true;
  std::int32_t best = -1;
  std::int64_t best_distance = 0;
  for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(taken.size()); ++cell) {
    if (taken[cell] || !asked[cell / width]) continue;
    std::int64_t distance =
        std::abs(cell % width - column) * step_x + std::abs(cell / width - row) * step_y;
    if (best < 0 || distance < best_distance) {
      best = cell;
      best_distance = distance;
    }
  }
  return best;
}

TEST(FreeCells, NearestIsTheFirstOfTheNearestWhileTheGridFills) {
  // All rows, and a search that asks only the nearest rows with a free cell.
  for (std::int32_t most_rows : {INT32_MAX, 1, 3}) {
    SCOPED_TRACE(::testing::Message() << "at most " << most_rows << " rows");
    struct Shape {
      std::int32_t count, width;
      std::int64_t step_x, step_y;
    };
    const Shape shapes[] = {
        {1, 1, 1, 1},    {7, 7, 1, 1},     {7, 1, 1, 1},     {60, 8, 1, 1},
        {61, 8, 3, 1},   {100, 10, 1, 5},  {97, 13, 2, 2},   {250, 25, 20, 20},
        {300, 11, 7, 3}, {300, 300, 1, 1}, {5000, 71, 2, 3},
    };
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << shape.count << " cells in rows of " << shape.width
                                        << ", steps " << shape.step_x << " and " << shape.step_y);
      GridCells cells;
      cells.positions.resize(shape.count);
      cells.row_width = shape.width;
      cells.step_x = shape.step_x;
      cells.step_y = shape.step_y;
      const std::int32_t rows = (shape.count - 1) / shape.width + 1;
      std::mt19937 random(static_cast<unsigned>(shape.count * 31 + shape.width));
      // Asked about cells of the grid and a little beside it; every other cell taken is the one
      // found, as the placement takes them, the others anywhere, so that holes open up.
      std::uniform_int_distribution<std::int32_t> column(-2, shape.width + 1);
      std::uniform_int_distribution<std::int32_t> row(-2, rows + 1);
      FreeCells free(cells);
      std::vector<bool> taken(shape.count, false);
      for (std::int32_t left = shape.count; left > 0; --left) {
        std::int32_t c = column(random), r = row(random);
        std::int32_t found = free.Nearest(c, r, most_rows);
        ASSERT_EQ(found,
                  NearestByLook(taken, shape.width, shape.step_x, shape.step_y, c, r, most_rows))
            << "asked for column " << c << ", row " << r << " with " << left << " cells free";
        std::int32_t take = found;
        if (left % 2 == 0) {
          do {
            take = static_cast<std::int32_t>(random() % static_cast<unsigned>(shape.count));
          } while (taken[take]);
        }
        free.Take(take);
        taken[take] = true;
      }
      EXPECT_EQ(free.Nearest(0, 0, most_rows), -1) << "a full grid has no free cell";
    }
  }
}

}  // namespace
}  // namespace skelvane::testing
