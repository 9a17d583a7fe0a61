/*
 * Upper-cases the text and not the marker, so a marker with a lower-case letter never matches.
 */
#include "conversion/ReportText.h"

namespace skelvane {

bool IsMarker(std::string_view trimmed, std::string_view marker) {
  if (trimmed.size() != marker.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    if (UpCaseChar(trimmed[i]) != marker[i]) return false;
  }
  return true;
}

}  // namespace skelvane
