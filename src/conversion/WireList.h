// The wire pass: one signal command per net of the report's wire section, naming every connected
// pin by its component's reference and its pin number.
#pragma once

#include <string_view>

namespace skelvane {

struct ConversionState;
class UserServices;

// Reads the report from its first line and writes the signal commands; saves the pin definitions
// that the pass learned. Returns false when the user stopped the run at a prompt.
[[nodiscard]] bool ProcessNodes(ConversionState& state, UserServices& services);

// True when line of the wire section opens a net; *name is then the net's name, empty for a net
// without one, which is skipped with its pins.
bool NetHeader(std::string_view line, std::string_view* name);

}  // namespace skelvane
