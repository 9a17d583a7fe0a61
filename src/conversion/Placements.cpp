#include "conversion/Placements.h"

#include <cstdint>
#include <cstdlib>

#include "conversion/PartRecord.h"
#include "conversion/ConversionState.h"
#include "conversion/ScriptWriter.h"
#include "support/TextIndex.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

// Adds in 32 bits with wrap-around, without undefined overflow: a grid that runs past the 32-bit
// range wraps.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int64_t Step(std::int32_t increment) {
  std::int64_t step = std::llabs(static_cast<long long>(increment));
  return step == 0 ? 1 : step;
}

}  // namespace

PlacementKind ParsePlacement(std::string_view setting) {
  return UpperCase(TrimView(setting)).view() == "CONNECTED" ? PlacementKind::kConnected
                                                            : PlacementKind::kGrid;
}

// The grid is filled row by row: x grows by PosIncX until it passes PosMaxX, then it starts again
// at 0 and y grows by PosIncY. Each row starts from x 0 and steps alike, so every full row holds
// as many cells as the first.
GridCells GridCellsOf(std::int32_t count, std::int32_t pos_inc_x, std::int32_t pos_inc_y,
                      std::int32_t pos_max_x) {
  GridCells cells;
  cells.step_x = Step(pos_inc_x);
  cells.step_y = Step(pos_inc_y);
  cells.positions.reserve(count < 0 ? 0 : static_cast<std::size_t>(count));
  cells.row_width = count > 0 ? count : 1;
  bool first_row = true;
  std::int32_t x = 0;
  std::int32_t y = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    cells.positions.push_back({x, y});
    x = WrappingAdd(x, pos_inc_x);
    if (x > pos_max_x) {
      x = 0;
      y = WrappingAdd(y, pos_inc_y);
      if (first_row) cells.row_width = i + 1;
      first_row = false;
    }
  }
  return cells;
}

void WritePlacements(ConversionState& state) {
  ScriptWriter script(state.OutFile);
  const std::vector<std::int32_t>& order = state.Board.order;
  GridCells cells =
      GridCellsOf(state.PartsDb.Count(), state.PosIncX, state.PosIncY, state.PosMaxX);
  std::string_view current_library;
  const std::int32_t count = state.PartsDb.Count();
  state.Intended.ReserveParts(static_cast<std::size_t>(count));
  auto record_at = [&](std::int32_t i) { return order.empty() ? i : order[i]; };
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t at_record = record_at(i);
    std::string_view record = state.PartsDb.View(at_record);
    // The next part's place in the index of references is fetched while this one is written:
    // on a big board it is a miss of the cache.
    if (i + 1 < count) {
      state.Intended.PrefetchReference(
          TextIndex::HashOf(RecordReference(state.PartsDb.View(record_at(i + 1)))));
    }
    std::string_view library = RecordLibrary(record);
    if (library != current_library) {
      script.UseLibrary(library);
      state.Intended.Library();
      current_library = library;
    }
    std::string_view reference = RecordReference(record);
    const BoardPoint& at = cells.positions[i];
    script.Add(RecordForm(record), reference, state.Rotation, static_cast<std::int32_t>(at.x),
               static_cast<std::int32_t>(at.y));
    script.Value(reference, RecordType(record));
    state.Intended.Placed(reference, at_record);
  }
}

}  // namespace skelvane
