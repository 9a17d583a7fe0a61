#include "BatchMode.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "conversion/ConversionState.h"
#include "conversion/UserServices.h"

namespace skelvane {

namespace {

void WriteLine(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

// The user services on the terminal. Both streams are block-buffered for speed on big boards and
// flushed whenever the user is asked something.
class TerminalServices : public UserServices {
 public:
  explicit TerminalServices(bool verbose) : verbose_(verbose) {}

  void Log(std::string_view text) override { WriteLine(stdout, text); }

  // On a big board the debug log is a line per pin: it is gathered here and written in large
  // pieces, before every prompt and at the end.
  void DebugLog(std::string_view text) override {
    if (!verbose_) return;
    if (debug_.size() + text.size() + 1 > kDebugBuffer) FlushDebug();
    debug_ += text;
    debug_ += '\n';
  }

  void DebugLogLines(std::string_view lines) override {
    if (!verbose_) return;
    if (lines.size() < kDebugBuffer / 4) {
      if (debug_.size() + lines.size() > kDebugBuffer) FlushDebug();
      debug_ += lines;
    } else {
      FlushDebug();
      std::fwrite(lines.data(), 1, lines.size(), stderr);
    }
  }

  void FlushDebug() {
    std::fwrite(debug_.data(), 1, debug_.size(), stderr);
    debug_.clear();
  }

  bool WantsDebugLog() const override { return verbose_; }

  void ClearDebug() override {}

  bool AskText(const ShortText& caption, const ShortText& prompt, ShortText* answer) override {
    std::string question = caption.str() + ": " + prompt.str();
    FlushDebug();
    std::fflush(stdout);
    WriteLine(stderr, question);
    std::fflush(stderr);
    if (!ReadAnswer(answer)) {
      std::fprintf(stderr, "skelvane: no answer to \"%s\": end of input\n", question.c_str());
      return false;
    }
    return true;
  }

 private:
  // Reads one line of standard input without its LF or CR LF. A line longer than 255 bytes keeps
  // its first 255. Returns false at the end of input.
  static bool ReadAnswer(ShortText* answer) {
    answer->Clear();
    std::string line;
    int c;
    int last = EOF;
    while ((c = std::getchar()) != EOF && c != '\n') {
      if (line.size() <= kMaxTextLength) line += static_cast<char>(c);
      last = c;
    }
    if (c == EOF && last == EOF) return false;
    if (last == '\r' && line.size() <= kMaxTextLength) line.pop_back();
    *answer = line;
    return true;
  }

  static constexpr std::size_t kDebugBuffer = 1 << 16;
  bool verbose_;
  std::string debug_;
};

// Each warning of the check as one line, as compilers write them, then their count.
void PrintWarnings(const ConversionState& state) {
  if (state.Warnings.empty()) return;
  std::fflush(stdout);
  for (const CheckWarning& warning : state.Warnings) {
    std::string line = "skelvane: warning: " + state.InputFileName + ":";
    if (warning.report_line > 0) line += std::to_string(warning.report_line) + ":";
    line += " " + warning.text;
    WriteLine(stderr, line);
  }
  std::size_t n = state.Warnings.size();
  WriteLine(stderr, "skelvane: " + std::to_string(n) + (n == 1 ? " warning" : " warnings"));
}

}  // namespace

int RunBatch(const BatchOptions& options) {
  static char out_buffer[1 << 16];
  static char err_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
  TerminalServices services(options.verbose);
  ConversionState state;
  InitConversionState(state, options.home);
  if (!SelectInputFile(state, services, options.report)) state.InputFileName = options.report;
  RunResult result = RunConversion(state, services);
  services.FlushDebug();
  PrintWarnings(state);
  DoneConversionState(state);
  std::fflush(stdout);
  std::fflush(stderr);
  return result == RunResult::kDone ? 0 : 1;
}

}  // namespace skelvane
