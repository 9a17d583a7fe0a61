#include "settings/Home.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

std::string CompanionName(std::string_view base_name, std::string_view extension) {
  std::string name(base_name);
  name += extension;
  return name;
}

bool HoldsCompanionFile(const std::string& dir, std::string_view base_name) {
  for (std::string_view extension : {".INI", ".ldf", ".pdf"}) {
    if (FileExists(FindCompanionFile(dir, CompanionName(base_name, extension)))) return true;
  }
  return false;
}

// Creates dir and its missing parents, each with mode 0700 (only the user's, as a folder of
// their own settings should be). Returns false with *error set when it cannot.
bool CreatePrivateDirectories(const std::filesystem::path& dir, std::error_code* error) {
  std::filesystem::path target = dir;
  if (!target.has_filename()) target = target.parent_path();  // "a/b/" names a/b
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = target; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!std::filesystem::create_directory(*it, *error) && *error) return false;
    std::filesystem::permissions(*it, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, *error);
    if (*error) return false;
  }
  if (!std::filesystem::is_directory(target, *error)) {
    if (!*error) *error = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

std::string NoSettingsNote(const std::string& looked_for) {
  return "no settings file at " + looked_for +
         ": every part is placed at (0 0), with no header or footer";
}

}  // namespace

// XDG's folders are POSIX paths on every platform: only one that starts with "/" counts.
std::string FirstConfigDir(std::string_view xdg_config_dirs) {
  if (xdg_config_dirs.empty()) return "/etc/xdg/";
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
  std::error_code ec;
  if (!CreatePrivateDirectories(home.dir, &ec)) {
    return "cannot create " + home.dir + ": " + ec.message() + "; " + NoSettingsNote(settings);
  }
  if (default_settings.empty() || !IsRegularFile(default_settings)) {
    return NoSettingsNote(settings) + " (and none installed at " + default_settings + ")";
  }
  std::filesystem::copy_file(default_settings, settings, ec);
  if (ec) {
    return "cannot copy " + default_settings + " to " + settings + ": " + ec.message() + "; " +
           NoSettingsNote(settings);
  }
  return "settings from " + settings + ", a copy of " + default_settings + " made now";
}

}  // namespace skelvane
