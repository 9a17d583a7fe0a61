#include "BatchMode.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RunSummary.h"
#include "StreamFiles.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "conversion/PreviewSvg.h"
#include "conversion/Questions.h"
#include "conversion/ReportReader.h"
#include "conversion/ResolutionSheet.h"
#include "conversion/UserServices.h"
#include "settings/SettingsFile.h"
#include "support/AtomicFiles.h"
#include "support/FileSystem.h"
#include "support/ShortText.h"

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
  // The log goes to log (standard error while the script goes to standard output); without
  // input, as when the report came from standard input, every question stops the run.
  TerminalServices(bool verbose, bool quiet, std::FILE* log, bool input)
      : verbose_(verbose), quiet_(quiet), log_(log), input_(input) {}

  void Log(std::string_view text) override {
    if (!quiet_) WriteLine(log_, text);
  }

  void FileProblem(std::string_view path, std::string_view reason) override {
    FlushDebug();
    std::fflush(stdout);
    std::string line = "skelvane: ";
    line += path;
    line += ": ";
    line += reason;
    WriteLine(stderr, line);
  }

  // On a big board the debug log is a line per pin: it is gathered here and written in large
  // pieces, before every prompt and at the end.
  void DebugLog(std::string_view text) override {
    if (!verbose_) return;
    if (debug_used_ + text.size() + 1 > kDebugBuffer) FlushDebug();
    if (text.size() + 1 > kDebugBuffer) {
      WriteLine(stderr, text);
      return;
    }
    char* end = CopyText(debug_.get() + debug_used_, text);
    *end = '\n';
    debug_used_ += text.size() + 1;
  }

  // The prompts shown on the terminal.
  std::int64_t Asked() const { return asked_; }
  bool WantsDebugLog() const override { return verbose_; }

  void FlushDebug() {
    std::fwrite(debug_.get(), 1, debug_used_, stderr);
    debug_used_ = 0;
  }

  void ClearDebug() override {}

  // The context of a question goes to standard error as one note line before its first prompt;
  // a question asked again after a refused answer shows its prompt alone. A library that the
  // catalogue lacks is not asked about here: the note says so, and the answer stands.
  AskResult Ask(const Question& question, ShortText* answer) override {
    if (question.kind() == QuestionKind::kConfirm) {
      std::fflush(stdout);
      WriteLine(stderr, "skelvane: note: " + ContextNote(question.context, kNoteWidth));
      *answer = "Yes";
      return AskResult::kAnswered;
    }
    ++asked_;
    FlushDebug();
    std::fflush(stdout);
    if (!question.AskedAgain() && !quiet_) {
      constexpr std::string_view kNote = "skelvane: note: ";
      std::string note = ContextNote(question.context, kNoteWidth - kNote.size());
      if (!note.empty()) WriteLine(stderr, std::string(kNote) + note);
    }
    std::string prompt = question.caption.str() + ": " + question.prompt.str();
    WriteLine(stderr, prompt);
    std::fflush(stderr);
    if (!input_ || !ReadAnswer(answer)) {
      std::fprintf(stderr, "skelvane: no answer to \"%s\": end of input\n", prompt.c_str());
      return AskResult::kStopped;
    }
    return AskResult::kAnswered;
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
  static constexpr std::size_t kNoteWidth = 100;  // a note line, "skelvane: note: " included
  bool verbose_;
  bool quiet_;
  std::FILE* log_;
  bool input_;
  std::unique_ptr<char[]> debug_{new char[kDebugBuffer]};
  std::size_t debug_used_ = 0;  // the bytes of debug_ not yet written
  std::int64_t asked_ = 0;
};

// Counts the questions of a run, whoever answers them, and passes everything on.
class QuestionCounter : public ForwardingServices {
 public:
  using ForwardingServices::ForwardingServices;

  AskResult Ask(const Question& question, ShortText* answer) override {
    if (question.kind() != QuestionKind::kConfirm) ++asked_;
    return inner_.Ask(question, answer);
  }

  std::int64_t Asked() const { return asked_; }

 private:
  std::int64_t asked_ = 0;
};

void WriteError(std::string_view text) {
  std::fwrite("skelvane: ", 1, 10, stderr);
  WriteLine(stderr, text);
}

// Reads the sheet of options.answers and checks its answers against the questions of a dry
// run. Returns false, with the problems reported, when the run must not start.
bool ReadAnswers(const BatchOptions& options, std::vector<SheetRow>* sheet) {
  std::string error;
  if (!ReadSheetFile(options.answers, sheet, &error)) {
    WriteError(options.answers + ":" + error);
    return false;
  }
  // The answers are judged by the prompts' rules in the report's layout before the run starts
  // (a pin's answer may then list pads); the run judges each again against its question, and
  // names afterwards the rows that no question used.
  ConversionState home;
  InitConversionState(home, options.home);
  SettingsFile settings;
  std::string unread;
  if (!LoadSettings(SettingsFileName(home), &settings, &unread)) settings = SettingsFile();
  DoneConversionState(home);
  TextReader file;
  ReportLayout layout = ReportLayout::kNarrow;
  if (file.Open(options.report)) {
    NetlistReader report;
    report.Begin(&file, ParseReportLayout(ReadSetting(settings, "Settings", "ReportLayout")));
    layout = report.Format().wide() ? ReportLayout::kWide : ReportLayout::kNarrow;
  }
  file.Close();
  QuestionContext lenient;
  lenient.pad_names = layout == ReportLayout::kWide;
  lenient.pad_lists = lenient.pad_names;
  bool accepted = true;
  for (const SheetRow& row : *sheet) {
    if (row.answer.empty()) continue;
    std::string reason;
    lenient.kind = row.kind;
    if (!AcceptRowAnswer(row, &lenient, layout, &reason)) {
      WriteError(options.answers + ":" + std::to_string(row.line) + ": " + reason);
      accepted = false;
    }
  }
  return accepted;
}

// Reads a report named "-" from standard input into folder, and points options at the copy;
// an output named "-" becomes the folder for the script, which goes to standard output once
// the run is done. Returns false with the problem reported when that cannot be done.
bool PrepareStreams(BatchOptions* options, TemporaryFolder* folder) {
  if (options->report != "-" && options->output != "-") return true;
  std::string reason;
  if (!folder->Create(&reason)) {
    WriteError("cannot make a temporary folder: " + reason);
    return false;
  }
  if (options->report == "-") {
    options->report = folder->Path() + "STDIN.NET";
    if (!CopyStreamToFile(stdin, options->report, &reason)) {
      WriteError("standard input: " + reason);
      return false;
    }
  }
  return true;
}

// Each warning of the check as one line, as compilers write them, then their count; report is
// the report as the command line named it.
void PrintWarnings(const ConversionState& state, const std::string& report) {
  if (state.Warnings.empty()) return;
  std::fflush(stdout);
  for (const CheckWarning& warning : state.Warnings) {
    std::string line = "skelvane: warning: " + report + ":";
    if (warning.report_line > 0) line += std::to_string(warning.report_line) + ":";
    line += " " + warning.text;
    WriteLine(stderr, line);
  }
  std::size_t n = state.Warnings.size();
  WriteLine(stderr, "skelvane: " + std::to_string(n) + (n == 1 ? " warning" : " warnings"));
}

// True when both names are one file: the same text, or names of one existing file.
bool SameName(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && (a == b || SameFile(a, b));
}

// What the preview would overwrite among the files the run reads or writes, as a phrase for
// "is also the ..."; empty when it is none of them. Before the run (state null) only the names
// given on the command line are known.
std::string PreviewClash(const BatchOptions& options, const ConversionState* state) {
  const std::string& preview = options.preview;
  if (SameName(preview, options.report)) return "report";
  if (SameName(preview, options.summary)) return "summary";
  if (SameName(preview, options.answers)) return "answer sheet";
  if (SameName(preview, options.output)) return "script";
  if (state == nullptr) return {};
  if (SameName(preview, state->OutputFileName)) return "script";
  if (SameName(preview, SettingsFileName(*state))) return "settings file";
  if (SameName(preview, LibraryMapFileName(*state)) ||
      SameName(preview, PinDefinitionsFileName(*state))) {
    return "database";
  }
  return {};
}

}  // namespace

int RunBatch(const BatchOptions& given) {
  static char out_buffer[1 << 16];
  static char err_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
  if (!given.note.empty() && !given.quiet) {
    std::fprintf(stderr, "skelvane: note: %s\n", given.note.c_str());
  }
  BatchOptions options = given;
  TemporaryFolder streams;
  if (!PrepareStreams(&options, &streams)) {
    std::fflush(stderr);
    return 1;
  }
  const bool script_to_stdout = given.output == "-";
  std::string clash = options.preview.empty() ? std::string() : PreviewClash(options, nullptr);
  if (!clash.empty()) {
    WriteError(options.preview + ": is also the " + clash);
    std::fflush(stderr);
    return 2;
  }
  std::vector<SheetRow> sheet;
  if (!options.answers.empty() && !ReadAnswers(options, &sheet)) {
    std::fflush(stderr);
    return 2;
  }
  EndRunsBySignal();  // a signal before the commit ends the run as a stop does
  TerminalServices terminal(options.verbose, options.quiet, script_to_stdout ? stderr : stdout,
                            given.report != "-");
  SheetAnswers answers(terminal, sheet);
  QuestionCounter services(options.answers.empty() ? static_cast<UserServices&>(terminal)
                                                   : answers);
  ConversionState state;
  InitConversionState(state, options.home);
  if (script_to_stdout) {
    state.OutputFolder = streams.Path();
  } else {
    state.OutputOverride = options.output;
  }
  state.MeasureBoard = options.verbose || !options.summary.empty() || !options.preview.empty();
  if (!SelectInputFile(state, services, options.report)) state.InputFileName = options.report;
  RunResult result = RunConversion(state, services);
  bool not_saved = state.DatabasesNotSaved;
  terminal.FlushDebug();
  if (result == RunResult::kDone && options.verbose) {
    std::error_code ec;
    std::filesystem::path script = std::filesystem::absolute(state.OutputFileName, ec);
    std::string shown = ec ? state.OutputFileName : PathText(script.lexically_normal());
    std::fflush(stdout);
    if (script_to_stdout) shown = "standard output";
    std::fprintf(stderr, "skelvane: note: script written to %s\n", shown.c_str());
  }
  if (result == RunResult::kDone && !options.quiet) {
    for (const SheetRow* row : answers.Unused()) {
      WriteError("note: " + options.answers + ":" + std::to_string(row->line) + ": not asked");
    }
  }
  if (result == RunResult::kDone && options.verbose && state.Board.placed) {
    std::fflush(stdout);
    std::fprintf(stderr, "skelvane: note: airwire length %lld\n",
                 static_cast<long long>(state.Board.airwire_length));
  }
  bool not_copied = false;
  if (result == RunResult::kDone && script_to_stdout) {
    std::string reason;
    std::fflush(stderr);
    not_copied = !CopyFileToStream(state.OutputFileName, stdout, &reason);
    if (not_copied) WriteError(reason);
  }
  PrintWarnings(state, given.report);
  // The answers lost weigh more than warnings: 3 before 5.
  bool doubtful = !state.Warnings.empty() || !state.Uncatalogued.empty();
  int status = result != RunResult::kDone || not_copied ? 1
               : not_saved                              ? 3
               : options.strict && doubtful             ? 5
                                                        : 0;
  if (!options.preview.empty() && result == RunResult::kDone) {
    std::string reason;
    clash = PreviewClash(options, &state);
    if (!clash.empty()) reason = "is also the " + clash;
    if (!clash.empty() || !WritePreview(options.preview, state, &reason)) {
      std::fflush(stdout);
      WriteError(options.preview + ": " + reason);
      status = 1;
    }
  }
  if (!options.summary.empty()) {
    RunFacts facts{result, status, services.Asked(), services.Asked() - terminal.Asked(),
                   given.report == "-", script_to_stdout};
    std::string reason;
    if (!WriteSummary(options.summary, state, facts, &reason)) {
      std::fflush(stdout);
      WriteError(options.summary + ": " + reason);
      status = 1;
    }
  }
  DoneConversionState(state);
  return status;
}

int RunCheck(const BatchOptions& given) {
  BatchOptions options = given;
  TemporaryFolder streams;
  if (!PrepareStreams(&options, &streams)) {
    std::fflush(stderr);
    return 1;
  }
  ConversionState state;
  InitConversionState(state, options.home);
  state.DefaultIniFileName = options.default_settings;
  state.InputFileName = options.report;
  std::vector<SheetRow> rows;
  std::string failure;
  std::vector<std::string> problems;
  bool checked = CheckConversion(state, &rows, &failure, &problems);
  DoneConversionState(state);
  for (const std::string& problem : problems) WriteError(problem);
  if (!checked) {
    WriteError(failure);
    std::fflush(stderr);
    return 1;
  }
  std::string sheet = WriteSheet(rows);
  std::fwrite(sheet.data(), 1, sheet.size(), stdout);
  std::fflush(stdout);
  return rows.empty() ? 0 : 4;
}

}  // namespace skelvane
