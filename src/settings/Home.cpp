/*
 * Decides which folder holds the settings and databases, then readies that folder and reports on
 * it in one line. ResolveHome comes first, and the HomeSource it returns steers PrepareHome, which
 * creates a folder or copies a default only for kPerUser. The functions share no state in memory;
 * what passes between them is the HomeChoice.
 */
#include "settings/Home.h"

#include <filesystem>
#include <system_error>

#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

std::string CompanionName(std::string_view base_name, std::string_view extension) {
  std::string name(base_name);
  name += extension;
  return name;
}

// One of the three files is enough: a folder with only a database counts as well.
bool HoldsCompanionFile(const std::string& dir, std::string_view base_name) {
  for (std::string_view extension : {".INI", ".ldf", ".pdf"}) {
    if (FileExists(FindCompanionFile(dir, CompanionName(base_name, extension)))) return true;
  }
  return false;
}

std::string NoSettingsNote(const std::string& looked_for) {
  return "no settings file at " + looked_for +
         ": every part is placed at (0 0), with no header or footer";
}

}  // namespace

// XDG's folders are POSIX paths on every platform: only one that starts with "/" counts.
std::string FirstConfigDir(std::string_view xdg_config_dirs) {
  if (xdg_config_dirs.empty()) return "/etc/xdg/";
  // Only the first entry is weighed: "/opt/xdg:/etc/xdg" gives "/opt/xdg/", while ":/etc/xdg" has
  // an empty first entry and gives the empty text, not the second folder.
  std::string first(xdg_config_dirs.substr(0, xdg_config_dirs.find(':')));
  if (first.empty() || first[0] != '/') return {};
  return first.back() == '/' ? first : first + '/';
}

HomeChoice ResolveHome(const std::string& home_option, const std::string& exe_dir,
                       std::string_view base_name, const HomeEnvironment& env) {
  if (!home_option.empty()) return {AddBackslash(home_option), HomeSource::kOption};
  if (HoldsCompanionFile(exe_dir, base_name)) return {exe_dir, HomeSource::kPortable};
  std::string per_user = PerUserHome(env);
  if (!per_user.empty()) return {per_user, HomeSource::kPerUser};
  // Marked portable although no companion file was found, so that PrepareHome neither creates the
  // folder nor copies into it.
  return {exe_dir, HomeSource::kPortable};
}

HomeChoice ResolveHome(const std::string& home_option, const std::string& exe_dir) {
  return ResolveHome(home_option, exe_dir, "SKELVANE", CurrentHomeEnvironment());
}

std::string PrepareHome(const HomeChoice& home, std::string_view base_name,
                        const std::string& default_settings) {
  std::string settings = FindCompanionFile(home.dir, CompanionName(base_name, ".INI"));
  if (IsRegularFile(settings)) return "settings from " + settings;
  if (FileExists(settings)) {
    return settings + " is no regular file: every part is placed at (0 0), with no header or "
                      "footer";
  }
  if (home.source != HomeSource::kPerUser) return NoSettingsNote(settings);
  std::string reason;
  if (!MakeDirectory(home.dir, &reason)) {
    return "cannot create " + home.dir + ": " + reason + "; " + NoSettingsNote(settings);
  }
  std::error_code ec;
  if (default_settings.empty() || !IsRegularFile(default_settings)) {
    return NoSettingsNote(settings) + " (and none installed at " + default_settings + ")";
  }
  // This overload reports a failure through ec instead of throwing, and without an overwrite
  // option an existing target is an error, so a file that appeared meanwhile is kept.
  std::filesystem::copy_file(default_settings, settings, ec);
  if (ec) {
    return "cannot copy " + default_settings + " to " + settings + ": " + ec.message() + "; " +
           NoSettingsNote(settings);
  }
  return "settings from " + settings + ", a copy of " + default_settings + " made now";
}

}  // namespace skelvane
