#include "conversion/Suggestions.h"

#include <algorithm>

#include "conversion/Questions.h"
#include "conversion/ResolutionSheet.h"
#include "support/ShortText.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

std::string UpperTrim(std::string_view text) { return UpperCase(TrimView(text)).str(); }

constexpr std::size_t kStoredKeyWidth = 40;  // the key column of the pin definitions

}  // namespace

std::vector<LibraryEntry> ReadLibraryEntries(const std::string& name) {
  std::vector<LibraryEntry> entries;
  TextReader file;
  if (!file.Open(name)) return entries;
  ShortText line;
  while (file.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (t.size() <= 20) continue;
    entries.push_back({UpperTrim(Columns(t, 1, 20)), UpperTrim(Columns(t, 21, 8))});
  }
  return entries;
}

std::vector<PinEntry> ReadPinEntries(const std::string& name) {
  std::vector<PinEntry> entries;
  TextReader file;
  if (!file.Open(name)) return entries;
  ShortText line;
  while (file.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    if (t.size() < 57) continue;
    entries.push_back(
        {UpperTrim(Columns(t, 1, 40)), UpperTrim(Columns(t, 41, 16)), UpperTrim(Columns(t, 57, 5))});
  }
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

bool SuggestLibrary(std::string_view package, const std::vector<LibraryEntry>& map,
                    std::string* suggestion, std::string* why) {
  std::string normal = NormalisedPackage(package);
  if (normal.empty()) return false;
  std::string library;
  std::vector<std::string> forms;
  for (const LibraryEntry& entry : map) {
    if (NormalisedPackage(entry.form) != normal) continue;
    if (!forms.empty() && entry.library != library) return false;  // they disagree
    if (std::find(forms.begin(), forms.end(), entry.form) == forms.end()) {
      forms.push_back(entry.form);
    }
    library = entry.library;
  }
  if (forms.empty() || !AcceptLibraryAnswer(library)) return false;
  *suggestion = library;
  *why = forms.size() == 1 ? "like package " : "like packages ";
  for (std::size_t i = 0; i < forms.size(); ++i) *why += (i == 0 ? "" : ", ") + forms[i];
  return true;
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
    // The file keeps 40 characters of a key: a longer key of this very package comes back cut,
    // and is no other package.
    if (own.size() > kStoredKeyWidth && entry.key == own.substr(0, kStoredKeyWidth)) continue;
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
                    std::vector<SheetRow>* rows) {
  for (SheetRow& row : *rows) {
    switch (row.kind) {
      case QuestionKind::kLibrary:
        SuggestLibrary(row.package, map, &row.suggestion, &row.why);
        break;
      case QuestionKind::kPin:
        SuggestPin(row.type, row.package, row.pin, row.question.pad_names, definitions,
                   &row.suggestion, &row.why);
        break;
    }
  }
}

}  // namespace skelvane
