// Pins with several pads in a wide report: a pin number field that lists pads separated by
// commas ("2,74"), either whole or cut at the field's width by the schematic program ("A4,B4,A").
#pragma once

#include <string_view>

#include "conversion/ReportFormat.h"
#include "support/ShortText.h"

namespace skelvane {

// Calls write(pad) for each pad of a comma list, in order, each trimmed; a text without a comma
// is one pad.
template <class Write>
void EachPad(std::string_view list, Write write) {
  for (;;) {
    std::size_t comma = list.find(',');
    write(TrimView(list.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// True when every pad of the comma list is a whole integer or a pad name (IsPadName), none empty.
bool IsListOfPads(std::string_view list);

// True when a wide pin number field is a whole list of pads: it holds a comma, every pad is a
// number or a pad name, and it is shorter than the field, so nothing of it was cut.
bool IsWholePadList(std::string_view field);

// True when a wide pin number field holds a comma and fills the field: the list may go on
// beyond what the report kept, so only the user knows its pads.
bool IsCutPadList(std::string_view field);

// An answer or a definition that only a wide report may give: a pad name (AA24) or a list of
// pads, as AcceptPinAnswer stores them.
bool IsPadAnswer(std::string_view number);

}  // namespace skelvane
