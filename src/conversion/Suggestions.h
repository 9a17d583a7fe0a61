// Suggested answers for the questions of a resolution sheet, from what the databases already
// hold. A suggestion is only ever shown beside a question; no run takes one by itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/ReportFormat.h"

namespace skelvane {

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

// A library for a package the map lacks: the library of the map's packages with the same
// normalised name, when they all agree. Sets *why to the package(s) it comes from.
bool SuggestLibrary(std::string_view package, const std::vector<LibraryEntry>& map,
                    std::string* suggestion, std::string* why);

// A pin number for a type, package and pin name: the number that the same type has for the same
// pin name under exactly one other package (with a warning in *why, since pinouts differ between
// packages), else, where pad names are answers, the pin name when it is a pad name that holds a
// digit.
bool SuggestPin(std::string_view type, std::string_view package, std::string_view pin,
                bool pad_names, const std::vector<PinEntry>& definitions, std::string* suggestion,
                std::string* why);

// Fills in the suggestion and why of every row that gets one.
void AddSuggestions(const std::vector<LibraryEntry>& map, const std::vector<PinEntry>& definitions,
                    std::vector<SheetRow>* rows);

}  // namespace skelvane
