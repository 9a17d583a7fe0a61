/*
 * Builds a catalogue of libraries, and of the packages each holds, from a setting that lists
 * folders and files. The setting is split into places, and each place is read as a folder, whose
 * file names give libraries alone, or as a text file, whose lines may also name a package. Both
 * add to the same catalogue, so places accumulate, and one that fails is reported without stopping
 * the rest.
 */
#include "conversion/Catalogue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion/PartRecord.h"
#include "conversion/Questions.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

const std::vector<std::string> kNoLibraries;

void AddLibrary(Catalogue* catalogue, const ShortText& library, const ShortText& package) {
  auto [it, added] = catalogue->libraries.insert(library.str());
  (void)added;
  if (package.empty()) return;
  std::vector<std::string>& holders = catalogue->packages[package.str()];
  // A library named again for the same package is kept once, and the holders stay in the order
  // they were first met.
  if (std::find(holders.begin(), holders.end(), *it) == holders.end()) holders.push_back(*it);
}

// The libraries of a folder: its files by base name. The listing stops at the first entry the
// system cannot read, keeping what it found before.
bool ReadCatalogueFolder(const std::string& folder, bool long_names, Catalogue* catalogue,
                         std::string* reason) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = PathText(it->path().filename());
    if (name.empty() || name[0] == '.') continue;
    // A separate error code, so that an entry whose type cannot be read is skipped without ending
    // the loop, which stops on ec.
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    ShortText base = ExtractWholeBaseName(name);
    if (!AcceptLibraryAnswer(base.view()) || TrimView(base).empty()) continue;
    AddLibrary(catalogue, StoredLibraryName(base.view(), long_names), ShortText());
  }
  if (!ec) return true;
  *reason = ec.message();
  return false;
}

bool ReadCatalogueFile(const std::string& name, bool long_names, Catalogue* catalogue,
                       std::string* reason) {
  TextReader file;
  if (file.OpenFor(name, reason) != OpenResult::kOpened) return false;
  std::string_view line;
  ShortText library;
  ShortText package;
  // Lines that do not parse are passed over; what was added before a read failure stays in the
  // catalogue.
  while (file.ReadLine(&line)) {
    if (ParseCatalogueLine(line, long_names, &library, &package)) {
      AddLibrary(catalogue, library, package);
    }
  }
  if (!file.Failed()) return true;
  *reason = file.Reason();
  return false;
}

}  // namespace

bool Catalogue::HasLibrary(std::string_view library) const {
  return libraries.find(std::string(library)) != libraries.end();
}

// The lookup is exact while the stored packages are in upper case, so the caller passes upper
// case. The reference may point into the catalogue and lasts no longer than its entry.
const std::vector<std::string>& Catalogue::LibrariesOf(std::string_view package) const {
  auto it = packages.find(std::string(package));
  return it == packages.end() ? kNoLibraries : it->second;
}

std::vector<std::string> LibrariesPlaces(std::string_view setting, const std::string& home) {
  std::vector<std::string> places;
  while (!setting.empty()) {
    std::size_t end = setting.find(kLibrariesSeparator);
    std::string_view place = TrimView(setting.substr(0, end));
    setting.remove_prefix(end == std::string_view::npos ? setting.size() : end + 1);
    if (place.empty()) continue;
    std::filesystem::path path{std::string(place)};
    // A relative place is appended to home as plain text, so home has to end with its own
    // separator.
    places.push_back(path.is_absolute() || home.empty() ? std::string(place)
                                                        : home + std::string(place));
  }
  return places;
}

// Fields are parted by tabs and those after the second are ignored: "lib<tab>pkg<tab>x" gives lib
// and PKG. Without a tab the package is empty. On false neither output is written.
bool ParseCatalogueLine(std::string_view line, bool long_names, ShortText* library,
                        ShortText* package) {
  std::size_t tab = line.find('\t');
  std::string_view name = TrimView(line.substr(0, tab));
  std::string_view held;
  if (tab != std::string_view::npos) {
    held = line.substr(tab + 1);
    held = TrimView(held.substr(0, held.find('\t')));
  }
  if (name.empty() || !AcceptLibraryAnswer(name)) return false;
  *library = StoredLibraryName(name, long_names);
  *package = UpperCase(held.substr(0, FormWidth(long_names)));
  *package = Trim(package->view());
  return true;
}

void ReadCatalogue(std::string_view setting, const std::string& home, bool long_names,
                   Catalogue* catalogue, std::vector<CatalogueProblem>* problems) {
  for (const std::string& place : LibrariesPlaces(setting, home)) {
    // Set before reading, so a place that fails still counts as a catalogue having been asked for.
    catalogue->set = true;
    std::error_code ec;
    std::string reason;
    bool read = std::filesystem::is_directory(place, ec)
                    ? ReadCatalogueFolder(place, long_names, catalogue, &reason)
                    : ReadCatalogueFile(place, long_names, catalogue, &reason);
    if (!read) problems->push_back({place, reason.empty() ? "cannot be read" : reason});
  }
}

std::string NotInCatalogueNote(std::string_view library) {
  return std::string(library) + " is not one of your libraries";
}

std::string NotInCatalogueQuestion(std::string_view library) {
  return NotInCatalogueNote(library) + ": use it anyway?";
}

}  // namespace skelvane
