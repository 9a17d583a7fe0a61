// What both executables do before a run: find the home and make it ready, and find the files
// installed beside the program (the window executable, the default settings) relative to the
// program's own location, so that an installed tree works wherever it is unpacked.
#pragma once

#include <string>
#include <vector>

namespace skelvane {

// The name of the environment variable through which the program tells the window executable
// its own path: the window takes the home and the installed files from there.
inline constexpr const char kLauncherVariable[] = "SKELVANE_LAUNCHER";

struct Startup {
  std::string home;  // the folder of the settings file and the databases; ends with a separator
  std::string note;  // one line on where the settings come from
};

// Resolves the home for the program at launcher_path (ResolveHome) and prepares it
// (PrepareHome) with the default settings (DefaultSettings).
Startup PrepareStartup(const std::string& home_option, const std::string& launcher_path);

// The settings that a first run copies into a new per-user home: the system-wide default in the
// first folder of $XDG_CONFIG_DIRS (/etc/xdg by default), skelvane/SKELVANE.INI, which an
// administrator may change; else the one installed with the program at launcher_path.
std::string DefaultSettings(const std::string& launcher_path);

// The settings file that a look at the home (--check, --lint) reads in place of the home's own
// while it has none: DefaultSettings when home_option gives the per-user home, which a first run
// would fill with them; empty otherwise, as such a run would find no settings either.
std::string SettingsBeforeFirstRun(const std::string& home_option,
                                   const std::string& launcher_path);

// The manual installed with the program at launcher_path: README.md, or README.md.gz as a
// packager may compress it, in share/doc/skelvane/ beside it (the build tree) or in the
// installed tree's documentation folder. Empty when there is none.
std::string InstalledManual(const std::string& launcher_path);

// The platform's part of starting the window (WindowLaunchPosix.cpp, WindowLaunchWindows.cpp).
// Whether the window could open: a display is there, or QT_QPA_PLATFORM or Qt's own -platform
// among window_options names a platform that may need none.
bool HasDisplay(const std::vector<std::string>& window_options);
// Replaces this process with the executable window, given argv, telling it launcher (through
// kLauncherVariable). Returns only when that could not be done, with the system's reason.
std::string ReplaceWithWindow(const std::string& window, const std::string& launcher,
                              char** argv);

// The window executable of the program at launcher_path: beside it (the build tree) or in its
// libexec folder (an installed tree). Empty when neither exists.
std::string WindowExecutable(const std::string& launcher_path);

}  // namespace skelvane
