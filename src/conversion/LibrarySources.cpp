/*
 * Prepares what can answer for a package's library besides the map, and queues rules added during
 * the pass for the commit. LoadPassRules comes first and fills a PassRules; Match and AddRule then
 * work on it while packages are resolved, and WritePassRules ends the pass. The rules in use and
 * the list of added ones are kept apart, because only the latter are reported to the commit as
 * new.
 */
#include "conversion/LibrarySources.h"


#include "conversion/Catalogue.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseFiles.h"
#include "conversion/HomeFiles.h"
#include "conversion/UserServices.h"
#include "settings/SettingsFile.h"
#include "support/LineReader.h"

namespace skelvane {

std::shared_ptr<const Catalogue> LoadCatalogue(const ConversionState& state,
                                               UserServices& services) {
  ShortText setting = ReadSetting(state.Settings, "Settings", "Libraries");
  // Null means that no place is set, which callers can tell from a catalogue that came out empty.
  if (LibrariesPlaces(setting.view(), state.ExeDir).empty()) return nullptr;
  auto catalogue = std::make_shared<Catalogue>();
  std::vector<CatalogueProblem> problems;
  ReadCatalogue(setting.view(), state.ExeDir, state.LongNames, catalogue.get(), &problems);
  for (const CatalogueProblem& problem : problems) {
    services.FileProblem(problem.path, problem.reason);
  }
  return catalogue;
}

std::int32_t PassRules::Match(const ShortText& form) {
  if (rules.empty()) return -1;
  // A miss is remembered too: -1 is stored first and replaced by the result, so the rules are
  // searched once per form until AddRule clears the memory.
  auto [it, added] = matched_.try_emplace(form.str(), -1);
  if (added) it->second = rules.Match(form.view());
  return it->second;
}

bool PassRules::AddRule(const ShortText& pattern, const ShortText& library) {
  FamilyRule rule{UpperCase(TrimView(pattern)), library, 0};
  if (rule.pattern.empty() || rules.HasPattern(rule.pattern.view())) return false;
  rules.Add(rule);
  added.push_back(rule);
  matched_.clear();  // a package that no rule answered may be answered now
  return true;
}

bool PassRules::FirstMatch(const ShortText& form) { return trailed_.insert(form.str()).second; }

// Expects a fresh PassRules: read_ok is only ever set to false here, and added is appended to, not
// cleared.
void LoadPassRules(ConversionState& state, UserServices& services, PassRules* pass) {
  pass->name = FamilyRulesFileName(state);
  // The stamp is taken before reading, so it cannot describe a state of the file newer than the
  // rules read. A missing file is no problem: its reading is skipped and read_ok stays true.
  pass->read_stamp = StampFile(pass->name);
  FamilyRules read;
  std::string reason;
  auto take = [&read](const FamilyRule& rule) { read.Add(rule); };
  auto refused = [&](std::int32_t line, const std::string& why) {
    services.FileProblem(pass->name + ":" + std::to_string(line), why);
  };
  if (pass->read_stamp.exists &&
      !ReadFamilyRules(pass->name, state.LongNames, take, refused,
                       state.NewRules.empty() ? nullptr : &pass->lines, &reason)) {
    services.FileProblem(pass->name, reason.empty() ? "cannot be read" : reason);
    pass->read_ok = false;
    pass->lines.clear();
    // Rules taken before the failure are dropped as well, so a file read halfway answers nothing.
    read = FamilyRules();
  }
  for (const FamilyRule& rule : state.NewRules) {
    FamilyRule added = rule;
    added.pattern = UpperCase(TrimView(rule.pattern));
    added.line = 0;
    // read grows in this loop, so the first of two new rules with the same pattern wins. With "R*"
    // in the file, a new "r*" is upper-cased and skipped.
    if (added.pattern.empty() || read.HasPattern(added.pattern.view())) continue;
    read.Add(added);
    pass->added.push_back(added);
  }
  // Emptied so that a later run with the same state does not take them again.
  state.NewRules.clear();
  pass->rules = std::move(read);
}

void WritePassRules(ConversionState& state, UserServices& services, const PassRules& pass) {
  // Without added rules the file is not touched.
  if (pass.added.empty()) return;
  TextWriter file;
  if (!CreateDatabase(state, services, pass.name, pass.read_ok, &file)) return;
  DatabaseUpdate update{DatabaseUpdate::Kind::kFamilyRules, pass.name, pass.read_stamp, {}};
  for (const std::string& line : pass.lines) file.WriteLine(line);
  for (const FamilyRule& rule : pass.added) {
    file.WriteLine(FamilyRuleLine(rule).view());
    update.added.push_back({rule.pattern, rule.library});
  }
  FinishDatabase(state, services, &file, std::move(update));
}

}  // namespace skelvane
