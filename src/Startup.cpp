#include "Startup.h"

#include <filesystem>
#include <initializer_list>

#include "settings/Home.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"

// Where the installed files lie, relative to the folder of the installed program; CMake sets
// them from the install layout.
#ifndef SKELVANE_DATA_FROM_BIN
#define SKELVANE_DATA_FROM_BIN "../share/skelvane"
#endif
#ifndef SKELVANE_WINDOW_FROM_BIN
#define SKELVANE_WINDOW_FROM_BIN "../libexec/skelvane"
#endif

namespace skelvane {

namespace {

constexpr const char kSettingsName[] = "SKELVANE.INI";
constexpr const char kWindowName[] = "skelvane-window";

// The first of the candidates that is a regular file; the last one when none is, so that a
// message can say where it was looked for.
std::string FirstRegularFile(std::initializer_list<std::string> candidates) {
  std::string found;
  for (const std::string& candidate : candidates) {
    found = candidate;
    if (IsRegularFile(candidate)) break;
  }
  return std::filesystem::path(found).lexically_normal().string();
}

bool IsAbsolutePath(const std::string& path) {
  return !path.empty() && std::filesystem::path(path).is_absolute();
}

// The program's folder, or the empty text when its own place is unknown: nothing is then looked
// for in the current folder instead.
std::string ProgramFolder(const std::string& launcher_path) {
  return IsAbsolutePath(launcher_path) ? DirectoryOf(launcher_path) : std::string();
}

// The installed default settings of the program in exe_dir; empty when its place is unknown.
std::string DefaultSettings(const std::string& exe_dir) {
  if (exe_dir.empty()) return {};
  // The build tree keeps its copy of the default in build/share/skelvane/.
  return FirstRegularFile({exe_dir + "share/skelvane/" + kSettingsName,
                           exe_dir + SKELVANE_DATA_FROM_BIN + "/" + kSettingsName});
}

}  // namespace

StartupLook LookUpStartup(const std::string& home_option, const std::string& launcher_path) {
  std::string exe_dir = ProgramFolder(launcher_path);
  HomeChoice home = ResolveHome(home_option, exe_dir);
  StartupLook look;
  look.home = home.dir;
  if (home.dir.empty()) {
    (void)PrepareHome(home, "SKELVANE", "", &look.refusal);
    return look;
  }
  std::string settings = FindCompanionFile(home.dir, std::string(kSettingsName));
  std::string fallback = DefaultSettings(exe_dir);
  if (IsRegularFile(settings)) {
    look.note = "settings from " + settings;
  } else if (!FileExists(settings) && home.source == HomeSource::kPerUser &&
             IsRegularFile(fallback)) {
    look.settings = fallback;
    look.note = "settings from " + fallback + " (" + settings + " is made from it at the first run)";
  } else {
    look.note = "no settings file at " + settings +
                ": every part is placed at (0 0), with no header or footer";
  }
  return look;
}

Startup PrepareStartup(const std::string& home_option, const std::string& launcher_path) {
  std::string exe_dir = ProgramFolder(launcher_path);
  std::string default_settings = DefaultSettings(exe_dir);
  HomeChoice home = ResolveHome(home_option, exe_dir);
  Startup startup;
  startup.note = PrepareHome(home, "SKELVANE", default_settings, &startup.refusal);
  startup.home = home.dir;
  return startup;
}

std::string WindowExecutable(const std::string& launcher_path) {
  if (!IsAbsolutePath(launcher_path)) return {};
  std::string exe_dir = DirectoryOf(launcher_path);
  for (const std::string& candidate :
       {exe_dir + kWindowName, exe_dir + SKELVANE_WINDOW_FROM_BIN + "/" + kWindowName}) {
    if (IsRegularFile(candidate)) return std::filesystem::path(candidate).lexically_normal().string();
  }
  return {};
}

}  // namespace skelvane
