/*
 * Tells whole, cut and typed pad lists apart by a comma, the text's length against
 * kWidePinNumberField and a check of each pad.
 */
#include "conversion/PadLists.h"

#include <cstdint>

#include "conversion/ReportFormat.h"

namespace skelvane {

bool IsListOfPads(std::string_view list) {
  bool pads = true;
  EachPad(list, [&pads](std::string_view pad) {
    std::int32_t n;
    // Once false, pads stays false; EachPad has no early exit, so later pads are visited but no
    // longer parsed.
    pads = pads && !pad.empty() && (IsPadName(pad) || ParseIntegerField(pad, &n));
  });
  return pads;
}

bool IsWholePadList(std::string_view field) {
  return field.size() < kWidePinNumberField && field.find(',') != std::string_view::npos &&
         IsListOfPads(field);
}

bool IsCutPadList(std::string_view field) {
  return field.size() >= kWidePinNumberField && field.find(',') != std::string_view::npos;
}

bool IsPadAnswer(std::string_view number) {
  if (IsPadName(number)) return true;
  return number.find(',') != std::string_view::npos && IsListOfPads(number);
}

}  // namespace skelvane
