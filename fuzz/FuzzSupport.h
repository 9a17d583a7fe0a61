// Helpers shared by the fuzz targets: one scratch directory per process, whole-file writes, user
// services that answer every prompt, and the checks that every script must pass.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion/UserServices.h"
#include "support/ShortText.h"

namespace skelvane::fuzzing {

// Stops the fuzzer with a message: a finding that no sanitizer would report.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A fresh directory for this process, removed when it exits; ends with a separator. The name
// lives on the heap for good, so that the exit handler still finds it after static strings are
// gone.
inline const std::string& ScratchDir() {
  static const std::string* const dir = [] {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "skelvane-fuzz-XXXXXX").string();
    if (ec || mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch directory");
    auto* name = new std::string(pattern + "/");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return name;
  }();
  return *dir;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write a scratch file");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    Fail("cannot write a scratch file");
  }
  std::fclose(file);
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Answers the library prompt with "LIB" and the pin prompt with "1", and remembers each prompt.
class AnsweringServices : public UserServices {
 public:
  void Log(std::string_view) override {}
  void DebugLog(std::string_view text) override { debug.emplace_back(text); }
  void ClearDebug() override { debug.clear(); }
  AskResult Ask(const Question& question, ShortText* answer) override {
    prompts.push_back(question.caption.str() + ": " + question.prompt.str());
    *answer = question.kind() == QuestionKind::kLibrary ? "LIB" : "1";
    return AskResult::kAnswered;
  }

  void FileProblem(std::string_view, std::string_view reason) override {
    problems.emplace_back(reason);
  }

  std::vector<std::string> prompts;
  std::vector<std::string> debug;
  std::vector<std::string> problems;
};

// Checks a script written from untrusted text: every line ends with CR LF and holds at most 255
// bytes (a longer one would be cut by whatever reads it), and no field can end a command or start
// another. A line's apostrophes must pair up (a doubled apostrophe inside quotes
// is one character), and a semicolon outside quotes may only end a Use, Add or Value line or stand
// alone as the end of a signal. Template lines are the caller's own and skipped by their prefix.
inline void CheckScript(std::string_view script, std::string_view template_prefix) {
  while (!script.empty()) {
    std::size_t end = script.find("\r\n");
    if (end == std::string_view::npos) Fail("script line without CR LF");
    std::string_view line = script.substr(0, end);
    script.remove_prefix(end + 2);
    if (line.find_first_of("\r\n") != std::string_view::npos) Fail("CR or LF inside a line");
    if (line.size() > kMaxTextLength) Fail("a script line longer than 255 bytes");
    if (line.substr(0, template_prefix.size()) == template_prefix) continue;
    if (line == "   ;") continue;
    bool quoted = false;
    std::size_t semicolons = 0;
    std::size_t last_semicolon = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\'') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '\'') {
          ++i;  // a doubled apostrophe inside quotes
        } else {
          quoted = !quoted;
        }
      } else if (line[i] == ';' && !quoted) {
        ++semicolons;
        last_semicolon = i;
      }
    }
    if (quoted) Fail("a quoted field is not closed");
    bool command =
        line.substr(0, 4) == "Use " || line.substr(0, 4) == "Add " || line.substr(0, 6) == "Value ";
    if (command) {
      if (semicolons != 1 || last_semicolon != line.size() - 1) Fail("a field ends a command");
    } else if (line.substr(0, 7) == "SIGNAL " || line.substr(0, 4) == "   '") {
      if (semicolons != 0) Fail("a field ends a signal command");
    } else {
      Fail("a line that is no command of the script");
    }
  }
}

}  // namespace skelvane::fuzzing
