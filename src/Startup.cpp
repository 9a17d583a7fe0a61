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
#ifndef SKELVANE_DOC_FROM_BIN
#define SKELVANE_DOC_FROM_BIN "../share/doc/skelvane"
#endif
// What the platform's executables end with: ".exe" on Windows, nothing elsewhere.
#ifndef SKELVANE_EXECUTABLE_SUFFIX
#define SKELVANE_EXECUTABLE_SUFFIX ""
#endif

namespace skelvane {

namespace {

constexpr const char kSettingsName[] = "SKELVANE.INI";
constexpr const char kWindowName[] = "skelvane-window" SKELVANE_EXECUTABLE_SUFFIX;

// The first of the candidates that is a regular file; the last one when none is, so that a
// message can say where it was looked for.
std::string FirstRegularFile(std::initializer_list<std::string> candidates) {
  std::string found;
  for (const std::string& candidate : candidates) {
    found = candidate;
    if (IsRegularFile(candidate)) break;
  }
  return PathText(std::filesystem::path(found).lexically_normal());
}

// The program's folder, or the empty text when its own place is unknown (not an absolute path):
// nothing is then looked for in the current folder instead.
std::string ProgramFolder(const std::string& launcher_path) {
  bool absolute = !launcher_path.empty() && std::filesystem::path(launcher_path).is_absolute();
  return absolute ? DirectoryOf(launcher_path) : std::string();
}

}  // namespace

std::string DefaultSettings(const std::string& launcher_path) {
  std::string system_dir = FirstConfigDir();
  if (!system_dir.empty() && IsRegularFile(system_dir + "skelvane/" + kSettingsName)) {
    return system_dir + "skelvane/" + kSettingsName;
  }
  std::string exe_dir = ProgramFolder(launcher_path);
  if (exe_dir.empty()) return {};
  // The build tree keeps its copy of the installed default in build/share/skelvane/.
  return FirstRegularFile({exe_dir + "share/skelvane/" + kSettingsName,
                           exe_dir + SKELVANE_DATA_FROM_BIN + "/" + kSettingsName});
}

std::string SettingsBeforeFirstRun(const std::string& home_option,
                                   const std::string& launcher_path) {
  HomeChoice home = ResolveHome(home_option, ProgramFolder(launcher_path));
  return home.source == HomeSource::kPerUser ? DefaultSettings(launcher_path) : std::string();
}

Startup LookUpStartup(const std::string& home_option, const std::string& launcher_path,
                      std::string* default_settings) {
  HomeChoice home = ResolveHome(home_option, ProgramFolder(launcher_path));
  Startup look;
  look.home = home.dir;
  *default_settings = SettingsBeforeFirstRun(home_option, launcher_path);
  if (home.dir.empty()) {
    (void)PrepareHome(home, "SKELVANE", "", &look.refusal);
    return look;
  }
  std::string settings = FindCompanionFile(home.dir, std::string(kSettingsName));
  if (IsRegularFile(settings)) {
    look.note = "settings from " + settings;
  } else if (!FileExists(settings) && IsRegularFile(*default_settings)) {
    look.note = "settings from " + *default_settings + " (" + settings +
                " is made from it at the first run)";
  } else {
    look.note = "no settings file at " + settings +
                ": every part is placed at (0 0), with no header or footer";
  }
  return look;
}

Startup PrepareStartup(const std::string& home_option, const std::string& launcher_path) {
  HomeChoice home = ResolveHome(home_option, ProgramFolder(launcher_path));
  Startup startup;
  startup.note = PrepareHome(home, "SKELVANE", DefaultSettings(launcher_path), &startup.refusal);
  startup.home = home.dir;
  return startup;
}

std::string InstalledManual(const std::string& launcher_path) {
  std::string exe_dir = ProgramFolder(launcher_path);
  if (exe_dir.empty()) return {};
  for (const std::string& folder :
       {exe_dir + "share/doc/skelvane/", exe_dir + SKELVANE_DOC_FROM_BIN + "/"}) {
    for (const char* name : {"README.md", "README.md.gz"}) {
      if (IsRegularFile(folder + name)) {
        return PathText(std::filesystem::path(folder + name).lexically_normal());
      }
    }
  }
  return {};
}

std::string WindowExecutable(const std::string& launcher_path) {
  std::string exe_dir = ProgramFolder(launcher_path);
  if (exe_dir.empty()) return {};
  for (const std::string& candidate :
       {exe_dir + kWindowName, exe_dir + SKELVANE_WINDOW_FROM_BIN + "/" + kWindowName}) {
    if (IsRegularFile(candidate))
      return PathText(std::filesystem::path(candidate).lexically_normal());
  }
  return {};
}

}  // namespace skelvane
