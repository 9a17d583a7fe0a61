#include "conversion/FreeCells.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace skelvane {

SkipLinks::SkipLinks(std::int32_t n)
    : next_(static_cast<std::size_t>(std::max<std::int32_t>(0, n)) + 1),
      previous_(next_.size()) {
  std::iota(next_.begin(), next_.end(), 0);
  std::iota(previous_.begin(), previous_.end(), 0);
}

std::int32_t SkipLinks::Next(std::int32_t i) {
  while (next_[i] != i) i = next_[i] = next_[next_[i]];
  return i;
}

std::int32_t SkipLinks::Previous(std::int32_t i) {
  ++i;
  while (previous_[i] != i) i = previous_[i] = previous_[previous_[i]];
  return i - 1;
}

void SkipLinks::Remove(std::int32_t i) {
  next_[i] = i + 1;
  previous_[i + 1] = i;
}

// The nearest free cell of a row is the first free one at or after the column asked for, or the
// last at or before it. The search asks the rows with a free cell, nearest row first, and stops
// at the first whose distance alone exceeds the best cell found, or after most_rows rows. Full
// rows are skipped whole, so a part placed deep inside the placed area costs the rows along its
// edge, not the rows or cells between.

FreeCells::FreeCells(const GridCells& cells)
    : count_(static_cast<std::int32_t>(cells.positions.size())),
      width_(std::max<std::int32_t>(1, cells.row_width)),
      rows_(count_ == 0 ? 0 : (count_ - 1) / width_ + 1),
      step_x_(cells.step_x),
      step_y_(cells.step_y),
      free_(count_),
      open_rows_(rows_),
      free_in_row_(rows_) {
  for (std::int32_t row = 0; row < rows_; ++row) {
    free_in_row_[row] = std::min(width_, count_ - row * width_);
  }
}

std::int32_t FreeCells::Nearest(std::int32_t column, std::int32_t row, std::int32_t most_rows) {
  best_distance_ = INT64_MAX;
  best_cell_ = -1;
  if (count_ == 0) return -1;
  const std::int32_t start = std::clamp(row, 0, rows_ - 1);
  std::int32_t up = open_rows_.Previous(start);
  std::int32_t down = open_rows_.Next(start + 1);
  for (std::int32_t asked = 0; asked < most_rows && (up >= 0 || down < rows_); ++asked) {
    std::int64_t up_distance =
        up >= 0 ? std::abs(static_cast<std::int64_t>(row) - up) * step_y_ : INT64_MAX;
    std::int64_t down_distance =
        down < rows_ ? std::abs(static_cast<std::int64_t>(down) - row) * step_y_ : INT64_MAX;
    if (std::min(up_distance, down_distance) > best_distance_) break;
    if (up_distance <= down_distance) {
      ConsiderRow(up, column, row);
      up = open_rows_.Previous(up - 1);
    } else {
      ConsiderRow(down, column, row);
      down = open_rows_.Next(down + 1);
    }
  }
  return best_cell_;
}

void FreeCells::Take(std::int32_t cell) {
  free_.Remove(cell);
  std::int32_t row = cell / width_;
  if (--free_in_row_[row] == 0) open_rows_.Remove(row);
}

void FreeCells::ConsiderRow(std::int32_t row, std::int32_t column, std::int32_t target_row) {
  const std::int32_t first = row * width_;
  const std::int32_t end = std::min(first + width_, count_);
  const std::int32_t at = std::min(first + std::clamp(column, 0, width_ - 1), end - 1);
  const std::int64_t row_distance = std::abs(static_cast<std::int64_t>(row) - target_row) * step_y_;
  std::int32_t after = free_.Next(at);
  if (after < end) {
    Consider(after,
             std::abs(static_cast<std::int64_t>(after - first) - column) * step_x_ + row_distance);
    if (after == at) return;
  }
  std::int32_t before = free_.Previous(at);
  if (before >= first) {
    Consider(before,
             std::abs(static_cast<std::int64_t>(before - first) - column) * step_x_ + row_distance);
  }
}

void FreeCells::Consider(std::int32_t cell, std::int64_t distance) {
  if (distance < best_distance_ || (distance == best_distance_ && cell < best_cell_)) {
    best_distance_ = distance;
    best_cell_ = cell;
  }
}

}  // namespace skelvane
