// The per-user home on POSIX systems: $XDG_CONFIG_HOME/skelvane/ or ~/.config/skelvane/, the
// user's home folder from $HOME or else the user database.
#include "settings/Home.h"

#include <pwd.h>
#include <unistd.h>

#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

std::string UserHomeFromDatabase() {
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr) return {};
  return entry->pw_dir;
}

}  // namespace

HomeEnvironment CurrentHomeEnvironment() {
  HomeEnvironment env;
  env.xdg_config_home = EnvironmentText("XDG_CONFIG_HOME");
  env.user_home = EnvironmentText("HOME");
  if (env.user_home.empty()) env.user_home = UserHomeFromDatabase();
  return env;
}

std::string FirstConfigDir() { return FirstConfigDir(EnvironmentText("XDG_CONFIG_DIRS")); }

std::string PerUserHome(const HomeEnvironment& env) {
  if (!env.xdg_config_home.empty() && env.xdg_config_home[0] == '/') {
    return AddBackslash(env.xdg_config_home) + "skelvane/";
  }
  if (!env.user_home.empty()) return AddBackslash(env.user_home) + ".config/skelvane/";
  return {};
}

}  // namespace skelvane
