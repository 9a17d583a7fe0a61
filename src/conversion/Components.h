// The component pass: the component section of the report into PartsDb, a layout library for
// every package from the library map or the rules for families (asking for the ones left), and
// the sort that groups the components by library.
#pragma once

#include <string_view>

#include "conversion/PartRecord.h"
#include "support/ShortText.h"

namespace skelvane {

struct ConversionState;
class UserServices;

// Reads the report through the component list into PartsDb, one record per part that can be
// placed (a part without a package or a reference, or whose Add line would not fit a line of the
// script, is left out, with a warning), and chooses the layout. Logs "No Parts found." and returns
// false when there is no component.
bool LoadComponents(ConversionState& state, UserServices& services);
// Puts the library of its package in front of every record. Returns false when the user stopped
// the run at a prompt.
[[nodiscard]] bool ResolveLibraries(ConversionState& state, UserServices& services);
void SortComponents(ConversionState& state, UserServices& services);

}  // namespace skelvane
