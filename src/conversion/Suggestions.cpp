#include "conversion/Suggestions.h"

#include <algorithm>
#include <functional>

#include "conversion/Catalogue.h"
#include "conversion/FamilyRules.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "conversion/Questions.h"
#include "conversion/SheetFile.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

std::string UpperTrim(std::string_view text) { return UpperCase(TrimView(text)).str(); }

}  // namespace

std::vector<LibraryEntry> ReadLibraryEntries(const std::string& name, bool long_names) {
  std::vector<LibraryEntry> entries;
  (void)ReadLibraryMap(
      name,
      [&entries](const LibraryMapEntry& entry) {
        entries.push_back({entry.form.str(), entry.library.str()});
      },
      long_names);
  return entries;
}

std::vector<PinEntry> ReadPinEntries(const std::string& name, bool long_names) {
  std::vector<PinEntry> entries;
  (void)ReadPinDefinitionFile(
      name,
      [&entries](const PinDefinition& d) {
        entries.push_back({d.key.str(), d.pin_name.str(), d.number.str()});
      },
      long_names);
  return entries;
}

std::string NormalisedPackage(std::string_view package) {
  std::string normal;
  for (char c : package) {
    if (c == ' ' || c == '-' || c == '_' || c == '.') continue;
    normal += UpCaseChar(c);
  }
  return normal;
}

namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

// The library of the map's entries that alike() picks, when there are some and they all agree;
// *forms gets their packages, each once.
bool AgreedLibrary(const std::vector<LibraryEntry>& map,
                   const std::function<bool(const LibraryEntry&)>& alike, std::string* library,
                   std::vector<std::string>* forms) {
  for (const LibraryEntry& entry : map) {
    if (!alike(entry)) continue;
    if (!forms->empty() && entry.library != *library) return false;  // they disagree
    if (std::find(forms->begin(), forms->end(), entry.form) == forms->end()) {
      forms->push_back(entry.form);
    }
    *library = entry.library;
  }
  return !forms->empty() && AcceptLibraryAnswer(*library);
}

// A suggestion of the map alone: a package of the same normalised name, else of the same family.
bool SuggestFromMap(std::string_view package, const std::vector<LibraryEntry>& map,
                    std::string* suggestion, std::string* why) {
  std::string normal = NormalisedPackage(package);
  if (normal.empty()) return false;
  std::vector<std::string> forms;
  if (AgreedLibrary(
          map, [&normal](const LibraryEntry& e) { return NormalisedPackage(e.form) == normal; },
          suggestion, &forms)) {
    *why = (forms.size() == 1 ? "like package " : "like packages ") + Joined(forms);
    return true;
  }
  std::string family = PackageFamily(UpperTrim(package));
  if (family.empty()) return false;
  forms.clear();
  if (AgreedLibrary(
          map, [&family](const LibraryEntry& e) { return PackageFamily(e.form) == family; },
          suggestion, &forms)) {
    *why = "like " + Joined(forms) + ", same family " + family;
    return true;
  }
  return false;
}

}  // namespace

bool SuggestLibrary(std::string_view package, const std::vector<LibraryEntry>& map,
                    const Catalogue* catalogue, std::string* suggestion, std::string* why,
                    std::vector<std::string>* choices) {
  const std::vector<std::string> none;
  const std::vector<std::string>& listed =
      catalogue == nullptr ? none : catalogue->LibrariesOf(UpperTrim(package));
  if (choices != nullptr) *choices = listed;
  if (listed.size() == 1) {
    *suggestion = listed[0];
    *why = "in the catalogue under " + listed[0];
    return true;
  }
  std::string library;
  std::string from;
  bool found = SuggestFromMap(package, map, &library, &from);
  if (listed.empty() || (found && std::find(listed.begin(), listed.end(), library) !=
                                      listed.end())) {
    if (!found) return false;
    *suggestion = library;
    *why = from;
    if (!listed.empty()) *why += "; in the catalogue under " + Joined(listed);
    return true;
  }
  *why = "in the catalogue under " + Joined(listed);
  return false;
}

bool SuggestPin(std::string_view type, std::string_view package, std::string_view pin,
                bool pad_names, const std::vector<PinEntry>& definitions, std::string* suggestion,
                std::string* why) {
  std::string prefix = UpperTrim(type) + "~";
  std::string own = prefix + UpperTrim(package);
  std::string name = UpperTrim(pin);
  // The first entry of each other package with this type and pin name, as a look-up finds it.
  const PinEntry* other = nullptr;
  for (const PinEntry& entry : definitions) {
    if (entry.pin != name || entry.key == own || entry.key.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    // The key column keeps 40 characters of a key: a longer key of this very package may come
    // back cut, and is no other package.
    if (own.size() > kPinKeyWidth && entry.key == own.substr(0, kPinKeyWidth)) continue;
    if (other == nullptr) {
      other = &entry;
    } else if (other->key != entry.key) {
      other = nullptr;  // two other packages: no telling which pinout is alike
      break;
    }
  }
  ShortText number;
  if (other != nullptr && AcceptPinAnswer(other->number, pad_names, false, &number)) {
    *suggestion = number.str();
    *why = "from package " + other->key.substr(prefix.size()) +
           " (check: pinouts differ between packages)";
    return true;
  }
  // Letters alone (GND, VBUS) name a signal far more often than a pad: a pad name is taken for
  // one only with a digit in it (A1, AA24, SH1).
  std::string_view t = TrimView(pin);
  if (pad_names && IsPadName(t) && t.find_first_of("0123456789") != std::string_view::npos) {
    *suggestion = UpperTrim(pin);
    *why = "the pin name is a pad name";
    return true;
  }
  return false;
}

void AddSuggestions(const std::vector<LibraryEntry>& map, const std::vector<PinEntry>& definitions,
                    const Catalogue* catalogue, std::vector<SheetRow>* rows) {
  for (SheetRow& row : *rows) {
    switch (row.kind) {
      case QuestionKind::kLibrary:
        SuggestLibrary(row.package, map, catalogue, &row.suggestion, &row.why);
        break;
      case QuestionKind::kPin:
        SuggestPin(row.type, row.package, row.pin, row.question.pad_names, definitions,
                   &row.suggestion, &row.why);
        break;
      case QuestionKind::kConfirm:
        break;
    }
  }
}

}  // namespace skelvane
