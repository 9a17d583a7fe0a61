#include "conversion/Placements.h"

#include <cstdint>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/ReportText.h"

namespace skelvane {

namespace {

// Adds in 32 bits with wrap-around, as the grid always has, without undefined overflow.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// The grid is filled row by row: x grows by PosIncX until it passes PosMaxX, then it starts again
// at 0 and y grows by PosIncY.
void WritePlacements(ConversionState& state) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  ShortText current_library;
  ShortText line;
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    std::string_view record = state.PartsDb.View(i);
    std::string_view library = RecordLibrary(record);
    if (library != current_library.view()) {
      line = "Use ";
      AppendUnquoted(line, library, true);
      line += ';';
      state.OutFile.WriteLine(line);
      current_library = library;
    }
    std::string_view reference = RecordReference(record);
    line = "Add ";
    AppendUnquoted(line, RecordForm(record), true);
    line += " '";
    AppendDoubled(line, reference);
    line += "' ";
    line += state.Rotation;
    line += " (";
    line += IntToStr(x);
    line += ' ';
    line += IntToStr(y);
    line += ");";
    state.OutFile.WriteLine(line);
    line = "Value ";
    AppendUnquoted(line, reference, true);
    line += ' ';
    AppendUnquoted(line, RecordType(record), false);
    line += ';';
    state.OutFile.WriteLine(line);
    x = WrappingAdd(x, state.PosIncX);
    if (x > state.PosMaxX) {
      x = 0;
      y = WrappingAdd(y, state.PosIncY);
    }
  }
}

}  // namespace skelvane
