// The rules for families of packages (SKELVANE.rules): one rule a line, a pattern, a TAB and the
// library of every package the pattern matches ("C0402*<TAB>C"). In a pattern '*' stands for any
// text and '?' for any one character; case does not matter. A package the library map lacks takes
// the library of the most specific rule that matches it: the one with the most characters that
// are no wildcard, and of those the first in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/ShortText.h"

namespace skelvane {

inline constexpr char kRuleSeparator = '\t';

struct FamilyRule {
  ShortText pattern;  // upper case
  ShortText library;  // as a library answer is stored
  std::int32_t line = 0;  // 1-based, in the file it was read from; 0 for a rule not yet written
};

// Parses one line. A line that is blank, or that holds no TAB, is no rule; a rule must have a
// pattern, exactly one TAB, no control byte in its pattern, and a library that a library prompt
// would take. Returns false with *reason set ("blank line", "no TAB between pattern and
// library", "no library given", ...).
[[nodiscard]] bool ParseFamilyRuleLine(std::string_view line, bool long_names, FamilyRule* rule,
                                       std::string* reason);

// The line that stores a rule: the pattern, a TAB, the library.
ShortText FamilyRuleLine(const FamilyRule& rule);

// True when pattern matches the whole of text, without regard to case. Takes at most
// pattern.size() * text.size() steps, whatever the pattern.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// How specific a pattern is: the number of its characters that are no wildcard.
std::size_t PatternSpecificity(std::string_view pattern);

// The rules of a run, indexed by the first character of their pattern so that a package is
// compared only with the rules that can match it.
class FamilyRules {
 public:
  // Requires: rules are added in file order.
  void Add(const FamilyRule& rule);
  // The most specific rule that matches form (upper case); ties go to the first added. Null
  // when none matches.
  const FamilyRule* Match(std::string_view form) const;
  bool empty() const { return rules_.empty(); }
  const std::vector<FamilyRule>& rules() const { return rules_; }

 private:
  std::vector<FamilyRule> rules_;
  std::unordered_map<char, std::vector<std::size_t>> by_first_;  // a literal first character
  std::vector<std::size_t> open_;  // patterns that begin with a wildcard
};

// Reads the rules file: take gets every rule and every line (as read) in file order, refused
// with the number and reason of each line that is no rule (blank lines aside). Returns false when
// the file cannot be opened or a read fails, with *reason set.
bool ReadFamilyRules(const std::string& name, bool long_names,
                     const std::function<void(const FamilyRule&)>& take,
                     const std::function<void(std::int32_t, const std::string&)>& refused,
                     std::vector<std::string>* lines, std::string* reason);

// The family of a package: its text up to its last separator ('_', '-' or a blank), without
// the separators it ends in. Empty when that leaves fewer than four characters.
std::string PackageFamily(std::string_view package);
// The pattern a rule proposes for the package's family: the package up to and including its
// last separator, then '*' ("C0603_0.90MM_*"). Empty when the package has no family.
std::string FamilyPattern(std::string_view package);

}  // namespace skelvane
