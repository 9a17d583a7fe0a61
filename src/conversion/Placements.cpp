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
  for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
    ShortText record = state.PartsDb.Get(i);
    std::string_view library = RecordLibrary(record);
    if (library != current_library.view()) {
      state.OutFile.WriteLine(("Use " + UnquotedField(library, true) + ";").view());
      current_library = library;
    }
    std::string_view reference = RecordReference(record);
    ShortText add = "Add " + UnquotedField(RecordForm(record), true);
    add += " '";
    add += DoubleApostrophes(reference);
    add += "' ";
    add += state.Rotation;
    add += " (";
    add += IntToStr(x);
    add += " ";
    add += IntToStr(y);
    add += ");";
    state.OutFile.WriteLine(add);
    ShortText value = "Value " + UnquotedField(reference, true);
    value += " ";
    value += UnquotedField(RecordType(record), false);
    value += ";";
    state.OutFile.WriteLine(value);
    x = WrappingAdd(x, state.PosIncX);
    if (x > state.PosMaxX) {
      x = 0;
      y = WrappingAdd(y, state.PosIncY);
    }
  }
}

}  // namespace skelvane
