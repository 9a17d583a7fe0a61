#include "settings/SettingsFile.h"

#include "settings/IniReader.h"
#include "support/LineReader.h"

namespace skelvane {

bool LoadSettings(const std::string& path, SettingsFile* settings, std::string* reason,
                  bool* read_failed) {
  *settings = SettingsFile();
  if (read_failed != nullptr) *read_failed = false;
  reason->clear();
  if (path.empty()) return true;
  TextReader file;
  switch (file.OpenFor(path, reason)) {
    case OpenResult::kMissing:
      reason->clear();
      return true;
    case OpenResult::kFailed:
      return false;
    case OpenResult::kOpened:
      break;
  }
  // The index is built in one pass over the lines. Each key line goes into the whole file's keys
  // and, while it stands in the first section of its name, into that section's keys; a key keeps
  // the value of its first line. So a look-up costs one hash of the section and one of the key,
  // and the file is read once however many keys are looked up.
  SettingKeys* section = nullptr;  // the keys of the section being read, when it is the first
  ShortText key;
  ShortText value;
  std::string_view line;
  while (file.ReadLine(&line)) {
    if (IsSectionHeader(line)) {
      auto [it, first] = settings->sections.try_emplace(SectionName(line).str());
      section = first ? &it->second : nullptr;
      continue;
    }
    if (!SplitKeyValue(line, &key, &value)) continue;
    if (!settings->whole_file.contains(key.view())) {
      settings->whole_file.emplace(key.str(), value.str());
    }
    if (section != nullptr && !section->contains(key.view())) {
      section->emplace(key.str(), value.str());
    }
  }
  if (file.Failed()) {
    *reason = file.Reason();
    if (read_failed != nullptr) *read_failed = true;
    *settings = SettingsFile();
    return false;
  }
  return true;
}

ShortText ReadSetting(const SettingsFile& settings, std::string_view section,
                      std::string_view key) {
  if (key.empty()) return {};
  ShortText wanted_section = UpperCase(TrimView(section));
  ShortText wanted_key = UpperCase(TrimView(key));
  const SettingKeys* keys = &settings.whole_file;
  if (!wanted_section.empty()) {
    auto found = settings.sections.find(wanted_section.view());
    if (found == settings.sections.end()) return {};
    keys = &found->second;
  }
  auto found = keys->find(wanted_key.view());
  if (found == keys->end()) return {};
  return ShortText(found->second);
}

}  // namespace skelvane
