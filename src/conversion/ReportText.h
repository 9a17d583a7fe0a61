// What the report's two sections are recognised by.
#pragma once

#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr std::string_view kComponentMarker = "<<< COMPONENT LIST >>>";
inline constexpr std::string_view kWireMarker = "<<< WIRE LIST >>>";

// True when the trimmed text, upper-cased, is the marker.
bool IsMarker(std::string_view trimmed, std::string_view marker);

}  // namespace skelvane
