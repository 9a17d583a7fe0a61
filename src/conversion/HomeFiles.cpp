/*
 * Fills the conversion state with the program's folder and base name and derives from them the
 * names of the files kept beside it. InitConversionStateFor must run before the name functions,
 * since they read ExeDir and ExeBaseName on each call. HomeLongNames goes one step further and
 * loads the settings file it has named.
 */
#include "conversion/HomeFiles.h"

#include "conversion/ConversionState.h"
#include "conversion/PartRecord.h"
#include "settings/SettingsFile.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

void InitConversionStateFor(ConversionState& state, const std::string& exe_path,
                            const std::string& home) {
  state.PartsDb.Clear();
  state.ExeDir = home.empty() ? DirectoryOf(exe_path) : AddBackslash(home);
  state.ExeBaseName = UpperCase(ExtractBaseName(exe_path));
  // Without a base name the companion names would be bare extensions such as ".INI".
  if (state.ExeBaseName.empty()) state.ExeBaseName = "SKELVANE";
  // Comes last, because SettingsFileName reads the folder and base name set above.
  state.IniFileName = SettingsFileName(state);
}

void InitConversionState(ConversionState& state, const std::string& home) {
  InitConversionStateFor(state, ExecutablePath(), home);
}

void DoneConversionState(ConversionState& state) { state.PartsDb.Clear(); }

std::string SettingsFileName(const ConversionState& state) {
  std::string own = FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".INI").view());
  // The program's own file wins whenever it exists. With no default set, its name is returned even
  // if there is no such file.
  if (!state.DefaultIniFileName.empty() && !FileExists(own)) return state.DefaultIniFileName;
  return own;
}

std::string LibraryMapFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".ldf").view());
}

std::string PinDefinitionsFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".pdf").view());
}

bool LinkNotFollowed(const ConversionState& state, const std::string& name) {
  // The link check is made only when HomeOpenToOthers is set; otherwise the answer is false for
  // links too.
  return state.HomeOpenToOthers && IsSymbolicLink(name);
}

std::string FamilyRulesFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".rules").view());
}

// Reads the settings afresh on each call and drops the result and reason of the load, so a caller
// does not learn of a failure.
bool HomeLongNames(const ConversionState& state) {
  SettingsFile settings;
  std::string reason;
  (void)LoadSettings(SettingsFileName(state), &settings, &reason);
  return LongNamesOf(settings);
}

}  // namespace skelvane
