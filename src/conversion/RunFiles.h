// The files of a run, each by the part it plays, and the check that no file the run writes is
// also another of its files: a summary written over the library map, a script over the settings.
#pragma once

#include <string>
#include <vector>

namespace skelvane {

struct ConversionState;

struct RunFile {
  std::string path;
  std::string role;     // what the run takes the file for: "report", "library map", ...
  bool output = false;  // the run writes it
  // The file is the one standard output writes to, found by its handle; path only shows it.
  bool standard_output = false;
};

// The run's own files: the report, the settings file, both databases, the home's lock file and
// the script (a dry run writes no script, and one that keeps no databases writes nothing), then
// the front end's state.ExtraFiles.
std::vector<RunFile> RunFilesOf(const ConversionState& state);

// The first output among files that is one of the others, found by where the files are
// (FilePlaceOf: links followed, a file not there yet by its directory and name). Returns false
// when there is none; otherwise true with *path the output's name as given and *reason
// "is also the ROLE (PATH)" of the other file.
[[nodiscard]] bool FindFileClash(const std::vector<RunFile>& files, std::string* path,
                                 std::string* reason);

}  // namespace skelvane
