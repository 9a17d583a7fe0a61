// Starting the window on POSIX: the display test and the exec in the program's place.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Startup.h"

namespace skelvane {

bool HasDisplay(const std::vector<std::string>& window_options) {
#if defined(__APPLE__)
  (void)window_options;
  return true;  // the window system needs no variable there
#else
  // Qt's own -platform option or QT_QPA_PLATFORM names a platform that may need no display.
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  for (const std::string& option : window_options) {
    if (option == "-platform" || option.rfind("-platform=", 0) == 0) return true;
  }
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
#endif
}

std::string ReplaceWithWindow(const std::string& window, const std::string& launcher,
                              char** argv) {
  if (setenv(kLauncherVariable, launcher.c_str(), 1) != 0) return std::strerror(errno);
  execv(window.c_str(), argv);
  return std::strerror(errno);
}

}  // namespace skelvane
