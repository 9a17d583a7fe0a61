#include "conversion/FamilyRules.h"

#include "conversion/Questions.h"
#include "support/LineReader.h"

namespace skelvane {

namespace {

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

bool IsSeparator(char c) { return c == '_' || c == '-' || c == ' '; }

// The position of the last separator of package that leaves a family of four characters or
// more before it; npos when there is none.
std::size_t FamilyEnd(std::string_view package) {
  std::size_t last = package.find_last_of("_- ");
  if (last == std::string_view::npos) return last;
  std::size_t end = last;
  while (end > 0 && IsSeparator(package[end - 1])) --end;
  return end >= 4 ? last : std::string_view::npos;
}

}  // namespace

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
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpCaseChar(pattern[p]) == UpCaseChar(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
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

void FamilyRules::Add(const FamilyRule& rule) {
  std::size_t at = rules_.size();
  rules_.push_back(rule);
  std::string_view pattern = rule.pattern.view();
  if (pattern.empty() || IsWildcard(pattern[0])) {
    open_.push_back(at);
  } else {
    by_first_[UpCaseChar(pattern[0])].push_back(at);
  }
}

const FamilyRule* FamilyRules::Match(std::string_view form) const {
  const FamilyRule* best = nullptr;
  std::size_t best_at = 0;
  std::size_t best_specificity = 0;
  auto consider = [&](const std::vector<std::size_t>& candidates) {
    for (std::size_t at : candidates) {
      const FamilyRule& rule = rules_[at];
      std::size_t specificity = PatternSpecificity(rule.pattern.view());
      if (best != nullptr &&
          (specificity < best_specificity || (specificity == best_specificity && at > best_at))) {
        continue;
      }
      if (!WildcardMatch(rule.pattern.view(), form)) continue;
      best = &rule;
      best_at = at;
      best_specificity = specificity;
    }
  };
  if (!form.empty()) {
    auto it = by_first_.find(UpCaseChar(form[0]));
    if (it != by_first_.end()) consider(it->second);
  }
  consider(open_);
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
    ++number;
    if (lines != nullptr) lines->emplace_back(line);
    std::string_view t = TrimView(line);
    if (t.empty() || t[0] == '#') continue;
    if (ParseFamilyRuleLine(line, long_names, &rule, &why)) {
      rule.line = number;
      take(rule);
    } else {
      refused(number, why);
    }
  }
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
  return std::string(package.substr(0, last + 1)) + "*";
}

}  // namespace skelvane
