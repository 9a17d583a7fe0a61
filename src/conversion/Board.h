// The board as a run placed it: the nets by part, the cell each part went to and the length of
// the airwires. The summary, the preview picture and the window's placement view show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Airwires.h"
#include "conversion/Placements.h"

namespace skelvane {

struct ConversionState;

struct PlacedBoard {
  bool placed = false;  // false when the run placed no board: no parts, or nobody asked
  PlacementKind placement = PlacementKind::kGrid;
  BoardNets nets;                     // parts are the records of PartsDb
  std::vector<std::int32_t> order;    // the part in each cell; empty for the order of PartsDb
  std::vector<BoardPoint> positions;  // of each record of PartsDb, as the script places it
  std::int64_t airwire_length = 0;
  std::int64_t step_x = 1;  // the distance between neighbouring cells (GridCells)
  std::int64_t step_y = 1;
};

// A part of the placed board, its fields viewing the record of PartsDb.
struct BoardPart {
  std::string_view reference;
  std::string_view value;    // the type
  std::string_view package;  // the form
  std::string_view library;
  std::int32_t library_index = 0;  // into BoardLibraries
  BoardPoint at;
};

// The parts of state.Board in the order of PartsDb; empty when the board was not placed. The
// views are valid while PartsDb is unchanged.
std::vector<BoardPart> BoardParts(const ConversionState& state);
// The libraries of the parts, each once, sorted; BoardPart::library_index points into it.
std::vector<std::string> BoardLibraries(const ConversionState& state);

// The colour of the library_index-th library in every picture of the board, as "#rrggbb".
std::string LibraryColour(std::int32_t library_index);

// Reads the nets of the report's wire section, by a reader of its own (state.InFile is left
// where it is). A pin names the first record of PartsDb with its reference (compared in upper
// case); a pin of an unknown reference and a net without a name are left out. The nets' names
// are kept only when state.MeasureBoard asks for the board. A report that cannot be opened again
// gives no nets.
void ReadBoardNets(ConversionState& state, BoardNets* nets);

// Lays the sorted PartsDb out on the grid as the Placement setting says, into state.Board, and
// measures the airwires; the placement pass then writes the parts in that order. The connected
// order is kept only when its airwires are shorter than those of the grid order, so it never
// makes them longer. With the grid order and state.MeasureBoard off, it leaves the board empty
// and reads nothing.
void PlaceBoard(ConversionState& state);

// Lays the parts of board->nets out again, as a run with these settings would: for a front end
// that shows how other grid settings or another placement would look, before a run.
void LayOutBoard(PlacedBoard* board, std::int32_t pos_inc_x, std::int32_t pos_inc_y,
                 std::int32_t pos_max_x, PlacementKind placement);

}  // namespace skelvane
