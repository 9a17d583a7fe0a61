// Helpers shared by the tests: a fresh temporary directory, whole-file reads and writes, and a
// fake UserServices that records what the conversion says and answers its prompts from a list.
#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/UserServices.h"
#include "support/ShortText.h"

namespace skelvane::testing {

// A directory that exists for the life of the object. Path() ends with a separator.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("skelvane-test-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path() const { return path_.string() + "/"; }
  std::string File(std::string_view name) const { return Path() + std::string(name); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins lines, each ended by CR LF, as every file the system writes.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Records Log and DebugLog lines, every prompt and the context of every question; answers
// prompts from `answers` in order and stops the run (kStopped) when they run out.
class FakeServices : public UserServices {
 public:
  FakeServices() = default;
  explicit FakeServices(std::vector<std::string> answers) : answers(answers.begin(), answers.end()) {}

  void Log(std::string_view text) override { log.emplace_back(text); }
  void DebugLog(std::string_view text) override { debug.emplace_back(text); }
  void ClearDebug() override { debug.clear(); }
  void FileProblem(std::string_view path, std::string_view reason) override {
    problems.push_back(std::string(path) + ": " + std::string(reason));
  }
  AskResult Ask(const Question& question, ShortText* answer) override {
    prompts.push_back(question.caption.str() + ": " + question.prompt.str());
    if (!question.AskedAgain()) contexts.push_back(question.context);
    if (answers.empty()) return AskResult::kStopped;
    *answer = answers.front();
    answers.pop_front();
    return AskResult::kAnswered;
  }

  std::vector<std::string> log;
  std::vector<std::string> debug;
  std::vector<std::string> prompts;  // caption + ": " + prompt
  std::vector<QuestionContext> contexts;  // of each question, as it was first asked
  std::vector<std::string> problems;  // path + ": " + reason
  std::deque<std::string> answers;
};

}  // namespace skelvane::testing
