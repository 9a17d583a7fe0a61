#include "BatchOutputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "BatchMode.h"
#include "support/AtomicFiles.h"
#include "support/FileSystem.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

// Takes an output that leads to standard output itself as "-". Refuses a script that exists and
// is neither a regular file nor a folder. Returns false with *problem set when refused.
bool TakeOutput(std::string* output, bool script, std::string* problem) {
  if (output->empty() || *output == "-") return true;
  if (IsStandardOutput(*output)) {
    output->assign(1, '-');
    return true;
  }
  if (!script) return true;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(*output, ec);
  if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
      std::filesystem::is_directory(status)) {
    return true;
  }
  *problem = VisibleText(*output) +
             ": not a regular file (-o - writes the script to standard output)";
  return false;
}

}  // namespace

int TakeOutputs(BatchOptions* options, std::string* problem) {
  if (!TakeOutput(&options->output, true, problem) ||
      !TakeOutput(&options->summary, false, problem) ||
      !TakeOutput(&options->preview, false, problem)) {
    return 1;
  }
  if ((options->output == "-") + (options->summary == "-") + (options->preview == "-") > 1) {
    *problem = "only one of the script, the summary and the preview can go to standard output";
    return 2;
  }
  return 0;
}

RunFile OutputFile(const std::string& given, const std::string& taken, const char* role) {
  if (taken != "-") return {given, role, true};
  return {given == "-" ? std::string("standard output") : given, role, true, true};
}

bool WriteText(const std::string& path, const std::function<std::string()>& make,
               std::string* reason) {
  std::string text;
  try {
    text = make();
  } catch (const std::exception& e) {  // only a lack of memory can end up here
    *reason = e.what();
    return false;
  }
  if (path != "-") return ReplaceFile(path, text, reason);
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    *reason = errno != 0 ? std::strerror(errno) : "write error";
    return false;
  }
  return true;
}

}  // namespace skelvane
