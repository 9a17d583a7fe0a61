// The placement commands: a library selection whenever the library changes, then an add and a
// value command per component, laid out on the grid of the settings.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/Airwires.h"

namespace skelvane {

struct ConversionState;

// The setting Placement: which part goes in which cell of the grid.
enum class PlacementKind {
  kGrid,       // the parts in the order of PartsDb: grouped by library, then by reference
  kConnected,  // parts that share nets close together (ConnectedPlacement.h)
};

// "Connected" (any case, blanks around ignored) is kConnected; anything else, the empty text and
// "Grid" included, is kGrid.
PlacementKind ParsePlacement(std::string_view setting);

// The cells of the grid as it fills, row by row from left to right: the position of the first,
// second, ... part written. Every row holds row_width cells but the last, which may hold fewer.
struct GridCells {
  std::vector<BoardPoint> positions;
  std::int32_t row_width = 1;
  // The distance between neighbouring cells, across and down (at least 1, so that nearness is
  // still told apart on a grid whose steps are 0).
  std::int64_t step_x = 1;
  std::int64_t step_y = 1;
};

// The first count cells of the grid with these settings.
GridCells GridCellsOf(std::int32_t count, std::int32_t pos_inc_x, std::int32_t pos_inc_y,
                      std::int32_t pos_max_x);

// Writes the commands for the sorted PartsDb to the script: the parts in the order
// state.Board.order gives, or of PartsDb when that is empty, each in the next cell of the grid.
void WritePlacements(ConversionState& state);

}  // namespace skelvane
