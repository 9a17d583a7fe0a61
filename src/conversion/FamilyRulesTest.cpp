// The rules for families: their lines, the wildcard match, the most specific rule, and the
// family of a package.

#include "conversion/FamilyRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace skelvane::testing {
namespace {

// The rows " \tC" and "C0402*\t" depend on trimming that leaves TABs alone; otherwise both would
// be refused for a missing TAB instead of a missing pattern or library.
TEST(ParseFamilyRuleLine, APatternATabAndALibraryAPromptWouldTake) {
  struct Row {
    std::string line;
    std::string pattern, library;  // empty pattern: refused, library holds the reason
  } rows[] = {
      {"c0402*\tc", "C0402*", "C"},
      {"  R0402* \t RESC  ", "R0402*", "RESC"},
      {"FIDUCIAL 1MM*\tFIDUCIALS", "FIDUCIAL 1MM*", "FIDUCIAL"},  // cut as an answer is
      {"", "", "blank line"},
      {"C0402*", "", "no TAB between pattern and library"},
      {"C0402*\tC\tD", "", "more than one TAB in the line"},
      {" \tC", "", "no pattern"},
      {"C0402*\t", "", "no library given"},
      {"C0402*\tC\x01", "", "the library holds a control character"},
      {"C\x7F*\tC", "", "the pattern holds a control character"},
  };
  for (const Row& row : rows) {
    FamilyRule rule;
    std::string reason;
    bool taken = ParseFamilyRuleLine(row.line, false, &rule, &reason);
    // Stops the test on a wrong verdict, because the branches below read row.library either as a
    // library or as a reason.
    ASSERT_EQ(taken, !row.pattern.empty()) << row.line;
    if (taken) {
      EXPECT_EQ(rule.pattern.str(), row.pattern) << row.line;
      EXPECT_EQ(rule.library.str(), row.library) << row.line;
      // Writing the rule back gives the normalised line, without the blanks around pattern and
      // library and with the pattern in upper case.
      EXPECT_EQ(FamilyRuleLine(rule).str(), row.pattern + "\t" + row.library);
    } else {
      EXPECT_EQ(reason, row.library) << row.line;
    }
  }
}

// "C?402*" against "C0402" and "C?402" against "C402" show that '?' needs exactly one character,
// while '*' also takes none.
TEST(WildcardMatch, StarsAndQuestionMarksOverTheWholeTextWithoutRegardToCase) {
  struct Row {
    std::string pattern, text;
    bool match;
  } rows[] = {
      {"C0402*", "C0402_0.55MM_HD", true}, {"c0402*", "C0402", true},
      {"C0402*", "XC0402", false},         {"*HD", "C0402_0.55MM_HD", true},
      {"*HD", "C0402_HDX", false},         {"C?402*", "C0402", true},
      {"C?402", "C402", false},            {"*_*_*", "A_B_C", true},
      {"*_*_*", "A_B", false},             {"*A*B*C", "XAYBZC", true},
      {"*", "", true},                     {"?", "", false},
      {"", "", true},                      {"", "A", false},
      {"**C**", "ABC", true},              {"A*B*B", "ABBAB", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WildcardMatch(row.pattern, row.text), row.match) << row.pattern << " " << row.text;
  }
  // A pattern of nothing but stars, or stars and a tail that fails, ends at once.
  EXPECT_TRUE(WildcardMatch(std::string(250, '*'), std::string(200, 'A')));
  // Each "*A" takes one letter at once, and only the last star is retried, about 130 times, before
  // the text runs out without a B. A matcher that went back to earlier stars too would try a vast
  // number of splits.
  std::string many;
  for (int i = 0; i < 120; ++i) many += "*A";
  EXPECT_FALSE(WildcardMatch(many + "B", std::string(250, 'A')));
}

// C0603_0.90MM matches both C0603* rules with specificity 5 and gets C1 from the earlier one;
// C06?3* would match too but has only 4. C0613 fails C0603*, so there C06?3* beats C*, 4 to 1.
TEST(FamilyRules, TheMostSpecificRuleWinsAndTiesGoToTheFirstLine) {
  FamilyRules rules;
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"C*", "CAP"}, {"C0402*", "C"}, {"C0402_*_HD", "CHD"}, {"*_HD", "HD"},
      {"?0402*", "ANY"}, {"C0603*", "C1"}, {"C06?3*", "C2"}, {"C0603*", "C3"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Rules go straight to Add without the parser, so the patterns are written in upper case here
    // and the libraries stay as given.
    rules.Add({lines[i].first, lines[i].second, static_cast<std::int32_t>(i + 1)});
  }
  struct Row {
    std::string form, library;  // empty: no rule
  } rows[] = {
      {"C0402_0.55MM_HD", "CHD"}, {"C0402_0.55MM_MD", "C"}, {"R0402", "ANY"},
      {"CX", "CAP"},              {"R0805_HD", "HD"},       {"C0603_0.90MM", "C1"},
      {"C0613", "C2"},            {"D0805", ""},
  };
  for (const Row& row : rows) {
    std::int32_t rule = rules.Match(row.form);
    // Match gives -1 when no rule fits, which must not be passed to Library as an index.
    EXPECT_EQ(rule < 0 ? std::string() : std::string(rules.Library(rule)), row.library) << row.form;
  }
}

TEST(ReadFamilyRules, RulesInOrderAndEachLineThatIsNoRuleWithItsNumber) {
  TempDir dir;
  WriteFile(dir.File("SKELVANE.rules"),
            CrLf({"# capacitors", "C0402*\tC", "", "R0402*", "R0603*\t\x02"}));
  std::vector<std::string> taken, refused, lines;
  std::string reason;
  ASSERT_TRUE(ReadFamilyRules(
      dir.File("SKELVANE.rules"), false,
      [&](const FamilyRule& rule) {
        taken.push_back(rule.pattern.str() + "=" + rule.library.str() + "@" +
                        std::to_string(rule.line));
      },
      [&](std::int32_t line, const std::string& why) {
        refused.push_back(std::to_string(line) + ": " + why);
      },
      &lines, &reason));
  EXPECT_EQ(taken, (std::vector<std::string>{"C0402*=C@2"}));
  EXPECT_EQ(refused, (std::vector<std::string>{"4: no TAB between pattern and library",
                                               "5: the library holds a control character"}));
  // The comment, the blank line and the refused lines are kept as well, so all five come back.
  EXPECT_EQ(lines.size(), 5u);
  // A file that is not there must give false, and the null lines pointer shows that a caller may
  // do without the copy.
  EXPECT_FALSE(ReadFamilyRules(dir.File("none"), false, [](const FamilyRule&) {},
                               [](std::int32_t, const std::string&) {}, nullptr, &reason));
}

// "SOT-23" has only three characters before its separator and "0805" has no separator, so both
// give an empty family and an empty pattern. "D_SOT-23-3_P" is cut at its last separator only; the
// earlier ones stay in the family.
TEST(PackageFamily, TheTextUpToTheLastSeparatorOfAtLeastFourCharacters) {
  struct Row {
    std::string package, family, pattern;
  } rows[] = {
      {"C0603_0.90MM_HD", "C0603_0.90MM", "C0603_0.90MM_*"},
      {"D_SOT-23-3_P", "D_SOT-23-3", "D_SOT-23-3_*"},
      {"FIDUCIAL 1MM - 2MM", "FIDUCIAL 1MM", "FIDUCIAL 1MM - *"},
      {"SOT-23", "", ""},  // three characters are no family
      {"0805", "", ""},
      {"R0402_1.0MM", "R0402", "R0402_*"},  // a dot is a decimal point, no separator
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PackageFamily(row.package), row.family) << row.package;
    EXPECT_EQ(FamilyPattern(row.package), row.pattern) << row.package;
  }
}

}  // namespace
}  // namespace skelvane::testing
