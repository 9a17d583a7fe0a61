// Starting the window on Windows: a desktop is always there; the window executable is started
// as a process of its own with the same arguments, each quoted so that it reaches the window as
// given, and this process then ends, as the program would have in its place.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Startup.h"
#include "WindowsCommandLine.h"
#include "support/SystemCallsWindows.h"

namespace skelvane {

namespace {

// The system's reason for the last failure.
std::string LastErrorText() {
  SetErrnoFromSystem();
  return std::strerror(errno);
}

}  // namespace

bool HasDisplay(const std::vector<std::string>&) { return true; }

std::string ReplaceWithWindow(const std::string& window, const std::string& launcher,
                              char** argv) {
  std::vector<std::string> arguments{window};
  for (char** argument = argv + 1; *argument != nullptr; ++argument) arguments.push_back(*argument);
  std::wstring variable, value, program, line;
  if (!Wide(kLauncherVariable, &variable) || !Wide(launcher, &value) || !Wide(window, &program) ||
      !Wide(WindowsCommandLine(arguments), &line)) {
    return std::strerror(errno);
  }
  if (!SetEnvironmentVariableW(variable.c_str(), value.c_str())) return LastErrorText();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return LastErrorText();
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::exit(0);
}

}  // namespace skelvane
