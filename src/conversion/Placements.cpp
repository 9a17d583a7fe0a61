#include "conversion/Placements.h"

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/ReportText.h"
#include "support/Shares.h"

namespace skelvane {

namespace {

// Adds in 32 bits with wrap-around, as the grid always has, without undefined overflow.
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

// Appends the "Use", "Add" and "Value" lines of the components from `begin` to `end`, each
// ended by CR LF, to *out; the first component goes to x, y. The library of the component before
// `begin` is the one in use.
void MakePlacements(const ConversionState& state, std::int32_t begin, std::int32_t end,
                    std::int32_t x, std::int32_t y, std::string* out) {
  std::string_view current_library =
      begin == 0 ? std::string_view() : RecordLibrary(state.PartsDb.View(begin - 1));
  auto put = [out](const LineMaker& line) {
    *out += line.Text();
    *out += "\r\n";
  };
  for (std::int32_t i = begin; i < end; ++i) {
    std::string_view record = state.PartsDb.View(i);
    std::string_view library = RecordLibrary(record);
    if (library != current_library) {
      LineMaker use;
      use.Add("Use ");
      use.AddUnquoted(library, true);
      use.Add(';');
      put(use);
      current_library = library;
    }
    std::string_view reference = RecordReference(record);
    LineMaker add;
    add.Add("Add ");
    add.AddUnquoted(RecordForm(record), true);
    add.Add(" '");
    add.AddDoubled(reference);
    add.Add("' ");
    add.Add(state.Rotation);
    add.Add(" (");
    add.AddNumber(x);
    add.Add(' ');
    add.AddNumber(y);
    add.Add(");");
    put(add);
    LineMaker value;
    value.Add("Value ");
    value.AddUnquoted(reference, true);
    value.Add(' ');
    value.AddUnquoted(RecordType(record), false);
    value.Add(';');
    put(value);
    NextPosition(state, &x, &y);
  }
}

}  // namespace

// The grid is filled row by row: x grows by PosIncX until it passes PosMaxX, then it starts again
// at 0 and y grows by PosIncY. A big board is shared out between threads, each of which makes the
// lines of one run of components; they are written in order.
void WritePlacements(ConversionState& state) {
  constexpr std::int32_t kShareFrom = 4096;  // fewer components are not worth a thread
  std::int32_t count = state.PartsDb.Count();
  std::int32_t threads = count < kShareFrom ? 1 : ThreadsFor(state);
  struct Run {
    std::int32_t begin, end, x, y;
    std::string lines;
  };
  std::vector<Run> runs(static_cast<std::size_t>(threads));
  std::int32_t x = 0;
  std::int32_t y = 0;
  for (int t = 0; t < threads; ++t) {
    Run& run = runs[static_cast<std::size_t>(t)];
    run.begin = static_cast<std::int32_t>(ShareBegin(count, threads, t));
    run.end = static_cast<std::int32_t>(ShareBegin(count, threads, t + 1));
    run.x = x;
    run.y = y;
    for (std::int32_t i = run.begin; i < run.end; ++i) NextPosition(state, &x, &y);
  }
  RunShares(threads, [&state, &runs](int t) {
    Run& run = runs[static_cast<std::size_t>(t)];
    MakePlacements(state, run.begin, run.end, run.x, run.y, &run.lines);
  });
  for (const Run& run : runs) state.OutFile.WriteText(run.lines);
}

}  // namespace skelvane
