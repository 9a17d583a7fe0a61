// A stand-in for the command line in tests of the resolution sheet: reads
//   [--batch] [--check] [--home DIR] [--answers SHEET] [--verbose] REPORT
// and runs RunCheck or RunBatch, as the program's own entry does.
#include <string>
#include <string_view>

#include "BatchMode.h"

int main(int argc, char** argv) {
  skelvane::BatchOptions options;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--home" && i + 1 < argc) {
      options.home = argv[++i];
    } else if (arg == "--answers" && i + 1 < argc) {
      options.answers = argv[++i];
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg != "--batch") {
      options.report = std::string(arg);
    }
  }
  return check ? skelvane::RunCheck(options) : skelvane::RunBatch(options);
}
