// The free cells of the placement grid, for the question the connected placement asks of every
// part: which free cell lies nearest to this one.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/Placements.h"

namespace skelvane {

// A set of the numbers 0 .. n - 1, all in it at first, from which numbers are only taken out,
// that answers "the first in the set at or after i" and "the last at or before i": each number
// taken out links to its neighbour, and a look-up shortens the links it follows, so that a run
// of numbers taken out is crossed in a step or two.
class SkipLinks {
 public:
  explicit SkipLinks(std::int32_t n);

  // The first number in the set at or after i, or n when there is none. Requires: 0 <= i <= n.
  std::int32_t Next(std::int32_t i);
  // The last number in the set at or before i, or -1 when there is none. Requires: -1 <= i < n.
  std::int32_t Previous(std::int32_t i);
  // Takes i out of the set. Requires: i is in it.
  void Remove(std::int32_t i);

 private:
  std::vector<std::int32_t> next_;      // next_[i] == i: i is in the set (n stands for none)
  std::vector<std::int32_t> previous_;  // the same one place up: previous_[i + 1] for i
};

// Cells are numbered as GridCells fills them, row by row: cell = row * row_width + column. The
// distance between two cells is |columns apart| * step_x + |rows apart| * step_y.
class FreeCells {
 public:
  explicit FreeCells(const GridCells& cells);

  // The free cell nearest to (column, row), and of equally near ones the first; -1 when none is
  // free. (column, row) need not be a cell of the grid. With most_rows, the nearest of the cells
  // in the most_rows rows with a free cell nearest to row (of two equally near, the upper).
  std::int32_t Nearest(std::int32_t column, std::int32_t row, std::int32_t most_rows = INT32_MAX);

  // Marks cell as taken. Requires: cell is free.
  void Take(std::int32_t cell);

 private:
  void ConsiderRow(std::int32_t row, std::int32_t column, std::int32_t target_row);
  void Consider(std::int32_t cell, std::int64_t distance);

  std::int32_t count_;
  std::int32_t width_;
  std::int32_t rows_;
  std::int64_t step_x_;
  std::int64_t step_y_;
  SkipLinks free_;       // the free cells
  SkipLinks open_rows_;  // the rows with a free cell
  std::vector<std::int32_t> free_in_row_;
  std::int64_t best_distance_ = 0;
  std::int32_t best_cell_ = -1;
};

}  // namespace skelvane
