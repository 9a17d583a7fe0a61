// The wire pass: one signal command per net of the report's wire section, naming every connected
// pin by its component's reference and its pin number.
#pragma once

namespace skelvane {

struct ConversionState;
class UserServices;

// Reads the report's wire section on from where the component pass left it and writes the signal commands; saves the pin definitions
// that the pass learned. Returns false when the user stopped the run at a prompt.
[[nodiscard]] bool ProcessNodes(ConversionState& state, UserServices& services);

}  // namespace skelvane
