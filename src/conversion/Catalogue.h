// The catalogue of the user's libraries: the libraries the layout editor really has, and the
// packages each holds where that is known, read from what the Libraries setting names (folders
// whose files are libraries, and text files of libraries and their packages).
//
// A text file holds one library a line, optionally followed by a TAB and a package it holds, one
// line per library and package:
//
//   RCL<TAB>R0805
//   RCL<TAB>R0603
//   LED
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr char kLibrariesSeparator = ';';

struct Catalogue {
  // The setting names at least one place: only then are answers checked against the catalogue.
  bool set = false;
  // Libraries as a library answer is stored: upper case, trimmed, cut as the run cuts answers.
  std::unordered_set<std::string> libraries;
  // Package (upper case, cut as a record cuts forms) -> the libraries that hold it, each once,
  // in the order first read.
  std::unordered_map<std::string, std::vector<std::string>> packages;

  bool HasLibrary(std::string_view library) const;
  // The libraries that list package; empty when none does.
  const std::vector<std::string>& LibrariesOf(std::string_view package) const;
};

// A place of the setting that could not be read, with the system's reason.
struct CatalogueProblem {
  std::string path;
  std::string reason;
};

// The places the setting names, in order: split at ';', each trimmed, empty ones left out. A
// relative place is taken from home (empty or ending in a separator).
std::vector<std::string> LibrariesPlaces(std::string_view setting, const std::string& home);

// Parses one line of a catalogue text file. Returns false for a line that names no library: a
// blank line, or a library that a library prompt would refuse (a control byte). *package is
// empty when the line names a library alone.
[[nodiscard]] bool ParseCatalogueLine(std::string_view line, bool long_names, ShortText* library,
                                      ShortText* package);

// Reads every place of the setting into *catalogue (names stored as a run with long_names stores
// them). A folder gives a library for each of its files, by base name (hidden files aside); a
// file gives its lines. A place that cannot be read is added to *problems and skipped: the
// catalogue is then what the other places give.
void ReadCatalogue(std::string_view setting, const std::string& home, bool long_names,
                   Catalogue* catalogue, std::vector<CatalogueProblem>* problems);

// "CPNN is not one of your libraries": the note on an answer that the catalogue lacks.
std::string NotInCatalogueNote(std::string_view library);
// The note as the question that confirms such an answer: "...: use it anyway?".
std::string NotInCatalogueQuestion(std::string_view library);

}  // namespace skelvane
