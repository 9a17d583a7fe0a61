// Where the settings file and the two databases lie (the home), and making a per-user home
// ready for its first run.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

enum class HomeSource {
  kOption,    // named on the command line with --home
  kPortable,  // the executable's folder, which already holds a companion file
  kPerUser,   // $XDG_CONFIG_HOME/skelvane/ or ~/.config/skelvane/
};

struct HomeChoice {
  std::string dir;  // ends with a separator
  HomeSource source = HomeSource::kPerUser;
};

// What the per-user home depends on, empty texts standing for unset: on POSIX $XDG_CONFIG_HOME
// and the user's home folder ($HOME, or the user database when HOME is unset or empty); on
// Windows %APPDATA% and the profile folder (%USERPROFILE%).
struct HomeEnvironment {
  std::string xdg_config_home;  // %APPDATA% on Windows
  std::string user_home;
};

HomeEnvironment CurrentHomeEnvironment();

// The first of the system's configuration folders xdg_config_dirs (separated by ':', as
// $XDG_CONFIG_DIRS holds them), with a separator at its end, when it is an absolute path;
// /etc/xdg/ when the list is empty; empty otherwise.
std::string FirstConfigDir(std::string_view xdg_config_dirs);
// The platform's part: the system's folder of configuration folders, ending with a separator;
// empty when there is none. POSIX: FirstConfigDir($XDG_CONFIG_DIRS). Windows: %PROGRAMDATA%.
std::string FirstConfigDir();

// Chooses the home, in this order: home_option when it is not empty (with a separator added);
// exe_dir when it holds base_name + ".INI", ".ldf" or ".pdf" (in any case of the name); the
// per-user folder (PerUserHome). Without a user home either, exe_dir is taken as it is.
HomeChoice ResolveHome(const std::string& home_option, const std::string& exe_dir,
                       std::string_view base_name, const HomeEnvironment& env);
// The same for the running process: base name SKELVANE, the current environment.
HomeChoice ResolveHome(const std::string& home_option, const std::string& exe_dir);

// Makes the home ready for a run and returns one line for the user that says where the settings
// come from. A per-user home is created when missing (mode 0700, with its missing parents), and
// when it has no settings file default_settings (when it names a regular file) is copied into it
// as base_name + ".INI". Any other home is left as it is. Never fails: a home that cannot be
// created or filled is said so in the line, and the run goes on with the defaults.
std::string PrepareHome(const HomeChoice& home, std::string_view base_name,
                        const std::string& default_settings);

// The platform's part: the per-user home, ending with a separator; empty without a user home.
// POSIX: env.xdg_config_home + "/skelvane/" when that is an absolute path, otherwise
// env.user_home + "/.config/skelvane/". Windows: %APPDATA%\Skelvane\ when that is an absolute
// path, otherwise the profile's AppData\Roaming\Skelvane\.
std::string PerUserHome(const HomeEnvironment& env);

}  // namespace skelvane
