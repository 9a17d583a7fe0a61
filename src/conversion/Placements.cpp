#include "conversion/Placements.h"

#include <cstdint>

#include "conversion/PartRecord.h"
#include "conversion/ConversionState.h"
#include "conversion/ScriptWriter.h"

namespace skelvane {

namespace {

// Adds in 32 bits with wrap-around, without undefined overflow: a grid that runs past the 32-bit
// range wraps.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The position after x, y.
void NextPosition(const ConversionState& state, std::int32_t* x, std::int32_t* y) {
  *x = WrappingAdd(*x, state.PosIncX);
  if (*x > state.PosMaxX) {
    *x = 0;
    *y = WrappingAdd(*y, state.PosIncY);
  }
}

}  // namespace

// The grid is filled row by row: x grows by PosIncX until it passes PosMaxX, then it starts again
// at 0 and y grows by PosIncY.
void WritePlacements(ConversionState& state) {
  ScriptWriter script(state.OutFile);
  std::string_view current_library;
  std::int32_t x = 0;
  std::int32_t y = 0;
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    std::string_view record = state.PartsDb.View(i);
    std::string_view library = RecordLibrary(record);
    if (library != current_library) {
      script.UseLibrary(library);
      current_library = library;
    }
    std::string_view reference = RecordReference(record);
    script.Add(RecordForm(record), reference, state.Rotation, x, y);
    script.Value(reference, RecordType(record));
    state.Intended.Placed(reference);
    NextPosition(state, &x, &y);
  }
}

}  // namespace skelvane
