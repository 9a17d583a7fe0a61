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

// The rules of a run, kept compact (a 100,000-line file takes little more than its own size):
// the texts in one buffer, and per rule a small slot. A package is compared only with the rules
// whose pattern begins, before its first wildcard, with a beginning of the package (found by a
// binary search for each beginning), and with the rules that begin with a wildcard, most
// specific first.
class FamilyRules {
 public:
  // Adds a rule (its pattern upper-cased). Requires: rules are added in file order.
  void Add(const FamilyRule& rule);
  // The index of the most specific rule that matches form (upper case); ties go to the first
  // added. -1 when none matches.
  std::int32_t Match(std::string_view form) const;
  // The rule at index, as added.
  FamilyRule Rule(std::int32_t index) const;
  std::string_view Pattern(std::int32_t index) const;
  std::string_view Library(std::int32_t index) const;
  // True when a rule has this pattern (upper case).
  bool HasPattern(std::string_view pattern) const;
  bool empty() const { return slots_.empty(); }
  std::int32_t size() const { return static_cast<std::int32_t>(slots_.size()); }

 private:
  struct Slot {
    std::uint32_t at = 0;  // the pattern, then the library, in text_
    std::uint8_t pattern_size = 0;
    std::uint8_t library_size = 0;
    std::uint8_t specificity = 0;
    std::uint8_t prefix = 0;  // the characters before the pattern's first wildcard
    std::int32_t line = 0;
  };
  std::string_view PrefixOf(std::uint32_t index) const;
  // True when the rule at index would win over the best so far (-1 for none).
  bool Beats(std::uint32_t index, std::int32_t best) const;
  // Sorts the indexes, at the first look-up after an Add.
  void Prepare() const;

  std::string text_;
  std::vector<Slot> slots_;
  std::size_t longest_prefix_ = 0;
  // The rules with a prefix, by prefix and then file order; those without, by specificity (most
  // first) and then file order.
  mutable std::vector<std::uint32_t> by_prefix_;
  mutable std::vector<std::uint32_t> open_;
  mutable bool prepared_ = true;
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
