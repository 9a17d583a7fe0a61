// The per-user home on Windows: the folder Skelvane in %APPDATA%, or in the profile's
// AppData\Roaming when APPDATA is unset.
#include "settings/Home.h"

#include <filesystem>

#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

HomeEnvironment CurrentHomeEnvironment() {
  HomeEnvironment env;
  env.xdg_config_home = EnvironmentText("APPDATA");
  env.user_home = EnvironmentText("USERPROFILE");
  return env;
}

std::string FirstConfigDir() {
  std::string program_data = EnvironmentText("PROGRAMDATA");
  if (program_data.empty() || !std::filesystem::path(program_data).is_absolute()) return {};
  return AddBackslash(program_data);
}

std::string PerUserHome(const HomeEnvironment& env) {
  const std::string& app_data = env.xdg_config_home;
  if (!app_data.empty() && std::filesystem::path(app_data).is_absolute()) {
    return AddBackslash(app_data) + "Skelvane\\";
  }
  if (!env.user_home.empty()) return AddBackslash(env.user_home) + "AppData\\Roaming\\Skelvane\\";
  return {};
}

}  // namespace skelvane
