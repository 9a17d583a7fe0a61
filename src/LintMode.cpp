/*
 * Fills a conversion state for the home, has LintDatabases collect the findings in it, prints them
 * and turns the outcome into the exit status.
 */
#include "LintMode.h"

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/DatabaseLint.h"
#include "conversion/HomeFiles.h"

namespace skelvane {

int RunLint(const std::string& home, const std::string& default_settings) {
  ConversionState state;
  InitConversionState(state, home);
  state.DefaultIniFileName = default_settings;
  std::vector<LintFinding> findings;
  std::string unreadable;
  bool read = LintDatabases(state, &findings, &unreadable);
  for (const LintFinding& f : findings) {
    std::printf("%s:%d: %s\n", f.file.c_str(), static_cast<int>(f.line), f.reason.c_str());
  }
  // Pushes the findings out before the message below, so the order holds when both streams share a
  // terminal.
  std::fflush(stdout);
  if (!read) std::fprintf(stderr, "skelvane: %s: cannot be read\n", unreadable.c_str());
  DoneConversionState(state);
  return read && findings.empty() ? 0 : 1;
}

}  // namespace skelvane
