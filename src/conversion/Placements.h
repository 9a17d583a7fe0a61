// The placement commands: a library selection whenever the library changes, then an add and a
// value command per component, laid out on the grid of the settings.
#pragma once

namespace skelvane {

struct ConversionState;

// Writes the commands for the sorted PartsDb to the script.
void WritePlacements(ConversionState& state);

}  // namespace skelvane
