/*
 * Lists the files of a run with their roles and whether the run writes them, and looks for two
 * entries that are one file. A pair counts as a clash when at least one of the two is written; two
 * inputs may share a file. The search stops at the first clash in list order.
 */
#include "conversion/RunFiles.h"

#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "support/AtomicFiles.h"
#include "support/FileSystem.h"

namespace skelvane {

std::vector<RunFile> RunFilesOf(const ConversionState& state) {
  // A dry run that keeps its databases writes them and the lock file but no script; a plain dry
  // run writes none of these.
  bool databases_written = !state.DryRun || state.KeepDatabases;
  std::vector<RunFile> files = {
      {state.InputFileName, "report", false},
      {state.IniFileName, "settings file", false},
      {LibraryMapFileName(state), "library map", databases_written},
      {PinDefinitionsFileName(state), "pin definitions", databases_written},
      {LockFileName(state.ExeDir, state.ExeBaseName.view()), "lock file", databases_written},
  };
  if (!state.DryRun && !state.OutputFileName.empty()) {
    files.push_back({state.OutputFileName, "script", true});
  }
  files.insert(files.end(), state.ExtraFiles.begin(), state.ExtraFiles.end());
  return files;
}

bool FindFileClash(const std::vector<RunFile>& files, std::string* path, std::string* reason) {
  std::vector<FilePlace> places(files.size());
  std::vector<bool> found(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    found[i] = files[i].standard_output
                   ? StandardOutputPlace(&places[i])
                   : !files[i].path.empty() && FilePlaceOf(files[i].path, &places[i]);
  }
  // The later of two files is named: the front end's files come after the run's own, the
  // script after the databases it must not replace.
  for (std::size_t j = 1; j < files.size(); ++j) {
    if (!found[j]) continue;
    for (std::size_t i = 0; i < j; ++i) {
      if (!found[i] || !(files[i].output || files[j].output) || !(places[i] == places[j])) {
        continue;
      }
      // When just the earlier file is an output, that one is named instead, so the message is
      // about a file the run would write.
      const RunFile& named = files[j].output ? files[j] : files[i];
      const RunFile& other = files[j].output ? files[i] : files[j];
      *path = named.path;
      *reason = "is also the " + other.role + " (" + other.path + ")";
      return true;
    }
  }
  return false;
}

}  // namespace skelvane
