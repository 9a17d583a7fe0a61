#include "conversion/DatabaseCommit.h"

#include <string_view>
#include <unordered_set>

#include "conversion/ConversionState.h"
#include "conversion/FamilyRules.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "support/AtomicFiles.h"
#include "support/FileSystem.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

// The text that tells one entry from another: a form; a key and a pin name.
std::string EntryKey(std::string_view a, std::string_view b = {}) {
  std::string text(a);
  text += '\0';
  text += b;
  return text;
}

// The lines of the library map as it now is, then the added entries whose form it lacks.
[[nodiscard]] bool MergedLibraryMap(const ConversionState& state, const DatabaseUpdate& update,
                                    std::vector<ShortText>* lines) {
  std::unordered_set<std::string> held;
  auto take = [&](const LibraryMapEntry& entry) {
    held.insert(EntryKey(entry.form));
    lines->push_back(LibraryMapLine(entry));
  };
  if (FileExists(update.name) && !ReadLibraryMap(update.name, take, state.LongNames)) return false;
  for (const std::vector<ShortText>& added : update.added) {
    if (held.insert(EntryKey(added[0])).second) {
      lines->push_back(LibraryMapLine({added[0], added[1]}));
    }
  }
  return true;
}

// The lines of the pin definitions as they now are, then the added entries for which no line
// with a number has the same key and pin name. Lines read stay long where they were.
[[nodiscard]] bool MergedPinDefinitions(const ConversionState& state,
                                        const DatabaseUpdate& update,
                                        std::vector<ShortText>* lines) {
  std::unordered_set<std::string> held;
  auto take = [&](const PinDefinition& d) {
    if (!d.number.empty()) held.insert(EntryKey(d.key, d.pin_name));
    lines->push_back(PinDefinitionLine(d.key, d.pin_name, d.number, /*allow_long=*/true));
  };
  if (FileExists(update.name) && !ReadPinDefinitionFile(update.name, take, state.LongNames)) {
    return false;
  }
  for (const std::vector<ShortText>& added : update.added) {
    if (held.insert(EntryKey(added[0], added[1])).second) {
      lines->push_back(PinDefinitionLine(added[0], added[1], added[2], state.LongNames));
    }
  }
  return true;
}

// The lines of the rules file as it now is, each as it stands, then the added rules whose
// pattern no rule of it has.
[[nodiscard]] bool MergedFamilyRules(const ConversionState& state, const DatabaseUpdate& update,
                                     std::vector<ShortText>* lines) {
  std::unordered_set<std::string> held;
  std::vector<std::string> read;
  std::string reason;
  auto take = [&held](const FamilyRule& rule) { held.insert(rule.pattern.str()); };
  auto refused = [](std::int32_t, const std::string&) {};
  if (FileExists(update.name) &&
      !ReadFamilyRules(update.name, state.LongNames, take, refused, &read, &reason)) {
    return false;
  }
  for (const std::string& line : read) lines->push_back(ShortText(line));
  for (const std::vector<ShortText>& added : update.added) {
    if (held.insert(added[0].str()).second) {
      FamilyRule rule;
      rule.pattern = added[0];
      rule.library = added[1];
      lines->push_back(FamilyRuleLine(rule));
    }
  }
  return true;
}

}  // namespace

FileStamp StampFile(const std::string& name) {
  FileStamp stamp;
  FileIdentity identity;
  if (!FileIdentityOf(name, &identity)) return stamp;
  stamp.exists = true;
  stamp.identity = identity;
  return stamp;
}

std::vector<std::string> MergeChangedDatabases(ConversionState& state,
                                               std::vector<std::string>* unread) {
  std::vector<std::string> failed;
  for (const DatabaseUpdate& update : state.Updates) {
    if (StampFile(update.name) == update.read_stamp) continue;
    std::vector<ShortText> lines;
    bool read = update.kind == DatabaseUpdate::Kind::kLibraryMap ? MergedLibraryMap(state, update, &lines)
                : update.kind == DatabaseUpdate::Kind::kFamilyRules
                    ? MergedFamilyRules(state, update, &lines)
                    : MergedPinDefinitions(state, update, &lines);
    TextWriter file;
    Replacement merged;
    if (read && file.Create(update.name)) {
      for (const ShortText& line : lines) file.WriteLine(line);
      if (file.Finish(/*durable=*/true, &merged)) {
        state.Pending.Add(std::move(merged));
        continue;
      }
    }
    state.Pending.Withdraw(update.name);
    failed.push_back(update.name);
    if (!read) unread->push_back(update.name);
  }
  return failed;
}

std::string UnreadableReason(const std::string& name) {
  TextReader file;
  std::string reason;
  if (file.OpenFor(name, &reason) != OpenResult::kOpened) {
    return reason.empty() ? "cannot be read" : reason;
  }
  std::string_view line;
  while (file.ReadLine(&line)) {
  }
  return file.Failed() ? file.Reason() : "cannot be read";
}

}  // namespace skelvane
