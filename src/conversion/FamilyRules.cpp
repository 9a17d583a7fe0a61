/*
 * Turns lines of pattern, TAB and library into rules and finds the rule that fits a package best.
 * ReadFamilyRules passes lines to ParseFamilyRuleLine and hands each rule to a callback; rules
 * given to FamilyRules::Add land in one text buffer, with their index in one of two lists, by
 * whether the pattern starts with a literal character. Match sorts both lists if an Add came since
 * the last look-up, then tests candidates with WildcardMatch. PackageFamily and FamilyPattern work
 * apart from the rules and cut a package name at the separator FamilyEnd finds.
 */
#include "conversion/FamilyRules.h"

#include <algorithm>

#include "conversion/Questions.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// The cast keeps bytes above 0x7F from turning negative where char is signed, which would make
// them count as control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

bool IsSeparator(char c) { return c == '_' || c == '-' || c == ' '; }

// The position of the last separator of package that leaves a family of four characters or
// more before it; npos when there is none.
std::size_t FamilyEnd(std::string_view package) {
  std::size_t last = package.find_last_of("_- ");
  if (last == std::string_view::npos) return last;
  // last stays on the separator itself while end steps back over a run of them: in "FIDUCIAL 1MM -
  // 2MM" last is 14 and end is 12, and it is end that must reach four.
  std::size_t end = last;
  while (end > 0 && IsSeparator(package[end - 1])) --end;
  return end >= 4 ? last : std::string_view::npos;
}

}  // namespace

// *rule is written only after every check has passed, so a refused line leaves it as it was. The
// line number is not set here; ReadFamilyRules fills it in.
bool ParseFamilyRuleLine(std::string_view line, bool long_names, FamilyRule* rule,
                         std::string* reason) {
  std::string_view t = TrimView(line);
  if (t.empty()) {
    *reason = "blank line";
    return false;
  }
  std::size_t tab = t.find(kRuleSeparator);
  if (tab == std::string_view::npos) {
    *reason = "no TAB between pattern and library";
    return false;
  }
  std::string_view pattern = TrimView(t.substr(0, tab));
  std::string_view library = TrimView(t.substr(tab + 1));
  if (library.find(kRuleSeparator) != std::string_view::npos) {
    *reason = "more than one TAB in the line";
    return false;
  }
  if (pattern.empty()) {
    *reason = "no pattern";
    return false;
  }
  for (char c : pattern) {
    if (IsControl(c)) {
      *reason = "the pattern holds a control character";
      return false;
    }
  }
  if (!AcceptLibraryAnswer(library, reason)) return false;
  // Stored in upper case because HasPattern compares exact bytes.
  rule->pattern = UpperCase(pattern);
  rule->library = StoredLibraryName(library, long_names);
  return true;
}

ShortText FamilyRuleLine(const FamilyRule& rule) {
  ShortText line = rule.pattern;
  line += kRuleSeparator;
  line += rule.library;
  return line;
}

// The usual walk with one remembered star: on a mismatch the text is taken up again one
// character after where the last star began to match. Each star restarts from the last star
// only, never from earlier ones, so a pattern of many stars costs no more than one of one star.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t mark = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison, so that a '*' in the text cannot use up
    // the pattern's star as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpCaseChar(pattern[p]) == UpCaseChar(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and the rest of the pattern starts over. For
      // "A*B*B" on "ABBAB" the final B first matches at 2 with text left over, is retried at 3,
      // and at 4 ends together with the text.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::size_t PatternSpecificity(std::string_view pattern) {
  std::size_t n = 0;
  for (char c : pattern) n += IsWildcard(c) ? 0 : 1;
  return n;
}

// Stores pattern and library back to back in text_, so at must be taken before anything is
// appended. The sizes go into single bytes, which holds for texts of up to 255 characters.
void FamilyRules::Add(const FamilyRule& rule) {
  std::string_view pattern = rule.pattern.view();
  Slot slot;
  slot.at = static_cast<std::uint32_t>(text_.size());
  slot.pattern_size = static_cast<std::uint8_t>(pattern.size());
  slot.library_size = static_cast<std::uint8_t>(rule.library.size());
  slot.specificity = static_cast<std::uint8_t>(PatternSpecificity(pattern));
  while (slot.prefix < pattern.size() && !IsWildcard(pattern[slot.prefix])) ++slot.prefix;
  slot.line = rule.line;
  for (char c : pattern) text_ += UpCaseChar(c);
  text_ += rule.library.view();
  // Match tries no beginning longer than this, so it has to cover the longest prefix added.
  if (slot.prefix > longest_prefix_) longest_prefix_ = slot.prefix;
  std::uint32_t index = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(slot);
  (slot.prefix == 0 ? open_ : by_prefix_).push_back(index);
  // The new index sits unsorted at the end of its list until Prepare runs.
  prepared_ = false;
}

FamilyRule FamilyRules::Rule(std::int32_t index) const {
  return {Pattern(index), Library(index), slots_[static_cast<std::size_t>(index)].line};
}

// The view points into text_, and a later Add may move that buffer; use it before adding more
// rules.
std::string_view FamilyRules::Pattern(std::int32_t index) const {
  const Slot& slot = slots_[static_cast<std::size_t>(index)];
  return std::string_view(text_).substr(slot.at, slot.pattern_size);
}

std::string_view FamilyRules::Library(std::int32_t index) const {
  const Slot& slot = slots_[static_cast<std::size_t>(index)];
  return std::string_view(text_).substr(slot.at + slot.pattern_size, slot.library_size);
}

bool FamilyRules::HasPattern(std::string_view pattern) const {
  for (std::int32_t i = 0; i < size(); ++i) {
    if (Pattern(i) == pattern) return true;
  }
  return false;
}

std::string_view FamilyRules::PrefixOf(std::uint32_t index) const {
  const Slot& slot = slots_[index];
  return std::string_view(text_).substr(slot.at, slot.prefix);
}

// A lower index means added earlier, which settles ties. The test for -1 must come first, since
// best is then used as an index.
bool FamilyRules::Beats(std::uint32_t index, std::int32_t best) const {
  if (best < 0) return true;
  std::uint8_t mine = slots_[index].specificity;
  std::uint8_t theirs = slots_[static_cast<std::size_t>(best)].specificity;
  return mine > theirs || (mine == theirs && index < static_cast<std::uint32_t>(best));
}

void FamilyRules::Prepare() const {
  if (prepared_) return;
  // Indexes are appended in rising order, also behind a list sorted before, so a stable sort keeps
  // rules with equal keys in file order.
  std::stable_sort(by_prefix_.begin(), by_prefix_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return PrefixOf(a) < PrefixOf(b); });
  std::stable_sort(open_.begin(), open_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return slots_[a].specificity > slots_[b].specificity;
  });
  prepared_ = true;
}

// With the rules C*, C0402*, C0402_*_HD and *_HD, the form C0402_0.55MM_HD meets the first at n =
// 1, the second at n = 5 and the third at n = 6, with specificity 1, 5 and 9. *_HD has only 3, so
// the open rules are left at once. An empty form skips the prefix loop and can match open rules
// only.
std::int32_t FamilyRules::Match(std::string_view form) const {
  Prepare();
  std::int32_t best = -1;
  std::string upper;
  std::size_t reach = form.size() < longest_prefix_ ? form.size() : longest_prefix_;
  for (std::size_t n = 1; n <= reach; ++n) {
    upper += UpCaseChar(form[n - 1]);
    // Taken anew in each round, because appending to upper may move its characters.
    std::string_view key = upper;
    auto first = std::lower_bound(by_prefix_.begin(), by_prefix_.end(), key,
                                  [this](std::uint32_t a, std::string_view k) {
                                    return PrefixOf(a) < k;
                                  });
    for (auto it = first; it != by_prefix_.end() && PrefixOf(*it) == key; ++it) {
      // Beats is the cheap test and spares the wildcard walk. A loser is skipped rather than
      // ending the loop, since rules with the same prefix stand in file order, not by specificity.
      if (!Beats(*it, best) || !WildcardMatch(Pattern(static_cast<std::int32_t>(*it)), form)) {
        continue;
      }
      best = static_cast<std::int32_t>(*it);
    }
  }
  // Sorted: the first that matches is the best of them, and none after one that cannot win can.
  for (std::uint32_t index : open_) {
    if (!Beats(index, best)) break;
    if (!WildcardMatch(Pattern(static_cast<std::int32_t>(index)), form)) continue;
    best = static_cast<std::int32_t>(index);
    break;
  }
  return best;
}

bool ReadFamilyRules(const std::string& name, bool long_names,
                     const std::function<void(const FamilyRule&)>& take,
                     const std::function<void(std::int32_t, const std::string&)>& refused,
                     std::vector<std::string>* lines, std::string* reason) {
  TextReader file;
  if (file.OpenFor(name, reason) != OpenResult::kOpened) return false;
  std::string_view line;
  std::int32_t number = 0;
  FamilyRule rule;
  std::string why;
  while (file.ReadLine(&line)) {
    // Comments and blank lines count too, so the numbers agree with the file and with the entries
    // of lines.
    ++number;
    if (lines != nullptr) lines->emplace_back(line);
    std::string_view t = TrimView(line);
    // A pattern that begins with '#' can therefore not be read from a file. Blank lines stop here
    // and never reach refused.
    if (t.empty() || t[0] == '#') continue;
    if (ParseFamilyRuleLine(line, long_names, &rule, &why)) {
      rule.line = number;
      take(rule);
    } else {
      refused(number, why);
    }
  }
  // ReadLine ends the loop at the end of the file and on a failed read alike; only Failed tells
  // them apart. By then take may already have received rules.
  if (!file.Failed()) return true;
  *reason = file.Reason();
  return false;
}

std::string PackageFamily(std::string_view package) {
  std::size_t last = FamilyEnd(package);
  if (last == std::string_view::npos) return std::string();
  std::size_t end = last;
  while (end > 0 && IsSeparator(package[end - 1])) --end;
  return std::string(package.substr(0, end));
}

std::string FamilyPattern(std::string_view package) {
  std::size_t last = FamilyEnd(package);
  if (last == std::string_view::npos) return std::string();
  // Keeps the whole run of separators that PackageFamily drops: "FIDUCIAL 1MM - 2MM" gives
  // "FIDUCIAL 1MM - *". The letters keep their case.
  return std::string(package.substr(0, last + 1)) + "*";
}

}  // namespace skelvane
