// The lint of the databases on the terminal: skelvane --lint [--home DIR].
#pragma once

#include <string>

namespace skelvane {

// Lists the findings of both databases of the home (empty: beside the executable) on standard
// output as FILE:LINE: REASON lines, changing nothing. Returns the exit status: 0 when both are
// clean, 1 when there are findings or a database cannot be read (standard error says which).
// default_settings, when not empty, is read while the home holds no settings file.
int RunLint(const std::string& home, const std::string& default_settings = {});

}  // namespace skelvane
