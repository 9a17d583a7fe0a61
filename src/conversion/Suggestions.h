// Suggested answers for the questions of a resolution sheet, from what the databases already
// hold. A suggestion is only ever shown beside a question; no run takes one by itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/ReportFormat.h"

namespace skelvane {

struct Catalogue;
struct ConversionState;
struct SheetRow;

struct LibraryEntry {
  std::string form;     // upper case
  std::string library;  // upper case
};

struct PinEntry {
  std::string key;  // type + "~" + form, upper case
  std::string pin;  // upper case
  std::string number;
};

// The databases as the passes read them, through their line parsers and with the LongNames
// setting of the run; a file that cannot be opened gives no entries.
std::vector<LibraryEntry> ReadLibraryEntries(const std::string& name, bool long_names);
std::vector<PinEntry> ReadPinEntries(const std::string& name, bool long_names);

// A package name upper-cased and without blanks, "-", "_" and ".": SOT-23 and sot23 are alike.
std::string NormalisedPackage(std::string_view package);

// A library for a package the map lacks, from the first of these that gives one:
// - the catalogue, when it lists the package under exactly one library ("in the catalogue
//   under RCL");
// - the map's packages with the same normalised name, when they all agree ("like package SOT23");
// - the map's packages of the same family (PackageFamily), when they all map to one library
//   ("like C0603_0.90MM_HD, same family C0603_0.90MM").
// Where the catalogue lists the package under several libraries, they are the choices: a
// suggestion of the map stands only when it is one of them, and without one *why names them
// ("in the catalogue under R, RESC"). Sets *suggestion and *why and returns true for a
// suggestion; *choices (when given) gets the catalogue's choices either way.
bool SuggestLibrary(std::string_view package, const std::vector<LibraryEntry>& map,
                    const Catalogue* catalogue, std::string* suggestion, std::string* why,
                    std::vector<std::string>* choices = nullptr);

// A pin number for a type, package and pin name: the number that the same type has for the same
// pin name under exactly one other package (with a warning in *why, since pinouts differ between
// packages), else, where pad names are answers, the pin name when it is a pad name that holds a
// digit.
bool SuggestPin(std::string_view type, std::string_view package, std::string_view pin,
                bool pad_names, const std::vector<PinEntry>& definitions, std::string* suggestion,
                std::string* why);

// Fills in the suggestion and why of every row that gets one (catalogue may be null).
void AddSuggestions(const std::vector<LibraryEntry>& map, const std::vector<PinEntry>& definitions,
                    const Catalogue* catalogue, std::vector<SheetRow>* rows);

}  // namespace skelvane
