// The home of a conversion: where its settings file and databases lie, found from the running
// executable or a given folder, and the names of those files.
#pragma once

#include <string>

namespace skelvane {

struct ConversionState;

// Derives the companion files from the running executable. With a non-empty home they lie in
// that directory instead of the executable's.
void InitConversionState(ConversionState& state, const std::string& home = {});
// The same from a given executable path, for tests and front ends that know better.
void InitConversionStateFor(ConversionState& state, const std::string& exe_path,
                            const std::string& home);
void DoneConversionState(ConversionState& state);

// The companion files, found afresh on every call (a name that differs only in case will do).
// The settings file is DefaultIniFileName, when set, while the home holds none.
std::string SettingsFileName(const ConversionState& state);
std::string LibraryMapFileName(const ConversionState& state);
std::string PinDefinitionsFileName(const ConversionState& state);
std::string FamilyRulesFileName(const ConversionState& state);

// The LongNames setting of the home's settings file as it stands, read once: for a command that
// is no run (the lint, a database editor). A run reads it with the rest of its settings.
bool HomeLongNames(const ConversionState& state);

}  // namespace skelvane
