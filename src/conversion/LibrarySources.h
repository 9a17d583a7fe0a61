// What the library pass knows beyond the library map: the catalogue of the user's libraries and
// the rules for families, read for one pass, and the rules file rewritten when a front end added
// rules.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "conversion/DatabaseCommit.h"
#include "conversion/FamilyRules.h"
#include "support/ShortText.h"

namespace skelvane {

struct Catalogue;
struct ConversionState;
class UserServices;

// The catalogue of the run's Libraries setting; null when the setting names nothing. A place
// that cannot be read is told through FileProblem, and the run goes on with the others.
std::shared_ptr<const Catalogue> LoadCatalogue(const ConversionState& state,
                                               UserServices& services);

// The rules of one pass: the file's, then the ones the front end adds with the run.
struct PassRules {
  std::string name;
  FileStamp read_stamp;
  bool read_ok = true;  // false: the file exists but could not be read, and is not used
  FamilyRules rules;
  std::vector<std::string> lines;  // the file as read, every line
  std::vector<FamilyRule> added;   // the front end's rules that the file lacks

  // The index in rules of the rule that answers form (upper case), remembered per form; -1 when
  // none does.
  std::int32_t Match(const ShortText& form);
  // Adds a rule that the user gave with an answer: it answers the packages of the pass from now
  // on (after the rules before it) and is written with the rules file. False, and nothing
  // added, when the pattern is empty or a rule has it already.
  bool AddRule(const ShortText& pattern, const ShortText& library);
  // True the first time it is called for form: the trail names a rule once per package.
  bool FirstMatch(const ShortText& form);

 private:
  std::unordered_map<std::string, std::int32_t> matched_;
  std::unordered_set<std::string> trailed_;
};

// Reads the rules file of state and takes state.NewRules (which it empties). A line of the file
// that is no rule is told through FileProblem as "FILE:LINE" and its reason; a file that cannot
// be read, the same way as the file, and then no rule of it is used.
void LoadPassRules(ConversionState& state, UserServices& services, PassRules* rules);

// When the front end added rules, writes the rules file anew, its lines as read and then the
// added rules, and queues it for the commit with the databases.
void WritePassRules(ConversionState& state, UserServices& services, const PassRules& rules);

}  // namespace skelvane
