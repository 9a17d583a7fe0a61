// What both executables do before a run: find the home and make it ready, and find the files
// installed beside the program (the window executable, the default settings) relative to the
// program's own location, so that an installed tree works wherever it is unpacked.
#pragma once

#include <string>

namespace skelvane {

// The name of the environment variable through which the program tells the window executable
// its own path: the window takes the home and the installed files from there.
inline constexpr const char kLauncherVariable[] = "SKELVANE_LAUNCHER";

struct Startup {
  std::string home;  // the folder of the settings file and the databases; ends with a separator
  std::string note;  // one line on where the settings come from
  // "HOME: REASON" when no run may start: the home named cannot be created, or there is none.
  std::string refusal;
};

// Resolves the home for the program at launcher_path (ResolveHome) and prepares it
// (PrepareHome) with the installed default settings.
Startup PrepareStartup(const std::string& home_option, const std::string& launcher_path);

// The same for a command that writes nothing (--check, --lint): the home is only looked up. The
// settings are those a run would read: when a per-user home has no settings file yet, the first
// run would copy the installed default into it, so settings names that default to be read in
// its place. The note says where the settings come from.
struct StartupLook {
  std::string home;
  std::string settings;  // the installed default to read in place of the home's missing file
  std::string note;
  std::string refusal;  // as in Startup: no home at all
};
StartupLook LookUpStartup(const std::string& home_option, const std::string& launcher_path);

// The window executable of the program at launcher_path: beside it (the build tree) or in its
// libexec folder (an installed tree). Empty when neither exists, or when launcher_path is not
// an absolute path (the program's own place is unknown): never one in the current folder.
std::string WindowExecutable(const std::string& launcher_path);

}  // namespace skelvane
