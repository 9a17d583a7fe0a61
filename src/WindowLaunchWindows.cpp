// Starting the window on Windows: a desktop is always there; the window executable is started
// with the same arguments in the program's place.
#include <process.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Startup.h"

namespace skelvane {

bool HasDisplay(const std::vector<std::string>&) { return true; }

std::string ReplaceWithWindow(const std::string& window, const std::string& launcher,
                              char** argv) {
  if (_putenv_s(kLauncherVariable, launcher.c_str()) != 0) return std::strerror(errno);
  _execv(window.c_str(), argv);
  return std::strerror(errno);
}

}  // namespace skelvane
