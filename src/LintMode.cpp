#include "LintMode.h"

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/ConversionState.h"
#include "conversion/DatabaseLint.h"
#include "conversion/HomeFiles.h"
#include "support/ShortText.h"

namespace skelvane {

int RunLint(const std::string& home, const std::string& default_settings,
            const std::string& note) {
  if (!note.empty()) std::fprintf(stderr, "skelvane: note: %s\n", VisibleText(note).c_str());
  ConversionState state;
  InitConversionState(state, home);
  state.DefaultIniFileName = default_settings;
  std::int64_t findings = 0;
  std::string unreadable;
  std::string reason;
  bool read = LintDatabases(
      state,
      [&findings](const LintFinding& f) {
        ++findings;
        std::string line = f.file + ":" + std::to_string(f.line) + ": " + f.reason + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
      },
      &unreadable, &reason);
  std::fflush(stdout);
  if (!read) {
    std::fprintf(stderr, "skelvane: %s: %s\n", VisibleText(unreadable).c_str(),
                 VisibleText(reason).c_str());
  }
  DoneConversionState(state);
  return read && findings == 0 ? 0 : 1;
}

}  // namespace skelvane
