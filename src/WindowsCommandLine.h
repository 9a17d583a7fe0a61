// The command line that starts a program on Windows. The system hands the new process one text,
// which its C run-time splits into arguments again; each argument is quoted so that it comes
// back as exactly itself, blanks, quotes and backslashes included.
#pragma once

#include <string>
#include <vector>

namespace skelvane {

// The arguments as one command line, the first being the program's own name.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace skelvane
