#include "BatchMode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BatchOutputs.h"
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

void WriteError(std::string_view text) {
  std::fwrite("skelvane: ", 1, 10, stderr);
  WriteLine(stderr, text);
}

// The user services on the terminal. Both streams are block-buffered for speed on big boards
// (standard output line by line on a terminal) and flushed whenever the user is asked something.
// Every text of the report or of an answer that goes to standard error shows its control bytes
// escaped, so that a hostile report cannot command the terminal.
class TerminalServices : public UserServices {
 public:
  // The log goes to log (standard error while the script goes to standard output); without
  // input, as when the report came from standard input, every question stops the run.
  TerminalServices(bool verbose, bool quiet, std::FILE* log, bool input)
      : verbose_(verbose), quiet_(quiet), log_(log), input_(input) {}

  void Log(std::string_view text) override {
    if (!quiet_) WriteLine(log_, text);
    NoteOutputError();
  }

  bool LogIntact() override {
    std::fflush(stdout);
    NoteOutputError();
    return output_error_.empty();
  }

  // Flushes standard output; false with the reason of its first failed write when one failed.
  bool FinishOutput(std::string* reason) {
    bool intact = LogIntact();
    *reason = output_error_;
    return intact;
  }

  void FileProblem(std::string_view path, std::string_view reason) override {
    FlushDebug();
    std::fflush(stdout);
    std::string line = VisibleText(path);
    line += ": ";
    line += VisibleText(reason);
    WriteError(line);
  }

  void Note(std::string_view text) override {
    if (quiet_) return;
    FlushDebug();
    std::fflush(stdout);
    WriteError("note: " + VisibleText(text));
    std::fflush(stderr);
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
      WriteLine(stderr,
                "skelvane: note: " + VisibleText(ContextNote(question.context, kNoteWidth)));
      *answer = "Yes";
      return AskResult::kAnswered;
    }
    ++asked_;
    FlushDebug();
    std::fflush(stdout);
    if (!question.AskedAgain() && !quiet_) {
      constexpr std::string_view kNote = "skelvane: note: ";
      std::string note = ContextNote(question.context, kNoteWidth - kNote.size());
      if (!note.empty()) WriteLine(stderr, std::string(kNote) + VisibleText(note));
    }
    std::string prompt = VisibleText(question.caption.str() + ": " + question.prompt.str());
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

  // Keeps the reason of the first write to standard output that failed.
  void NoteOutputError() {
    if (output_error_.empty() && std::ferror(stdout)) {
      output_error_ = errno != 0 ? std::strerror(errno) : "write error";
    }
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
  std::string output_error_;  // the reason of the first failed write to standard output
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

// Reads the sheet of options.answers and checks its answers by the prompts' rules. Returns the
// status to end with, the problems reported, when the run must not start: 2 for
// a sheet that cannot be opened or holds a line that is no row or an answer its prompt refuses,
// 1 for one whose read failed part way; 0 when the run may go on.
int ReadAnswers(const BatchOptions& options, SheetAnswerTable* sheet) {
  std::string error;
  bool read_failed = false;
  if (!ReadSheetAnswers(options.answers, sheet, &error, &read_failed)) {
    WriteError(VisibleText(options.answers) + ":" + error);
    return read_failed ? 1 : 2;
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
  SheetRow row;
  for (std::int32_t i = 0; i < sheet->Count(); ++i) {
    row.kind = sheet->Kind(i);
    row.answer = sheet->Answer(i);
    lenient.kind = row.kind;
    std::string reason;
    if (!AcceptRowAnswer(row, &lenient, layout, &reason)) {
      WriteError(VisibleText(options.answers) + ":" + std::to_string(sheet->Tag(i)) + ": " +
                 VisibleText(reason));
      accepted = false;
    }
  }
  return accepted ? 0 : 2;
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
    RememberOwnFile(options->report);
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
    std::string line = "skelvane: warning: ";
    line += VisibleText(report);
    line += ':';
    if (warning.report_line > 0) line += std::to_string(warning.report_line) + ":";
    line += ' ';
    line += VisibleText(warning.text);
    WriteLine(stderr, line);
  }
  std::size_t n = state.Warnings.size();
  WriteLine(stderr, "skelvane: " + std::to_string(n) + (n == 1 ? " warning" : " warnings"));
}

}  // namespace

int RunBatch(const BatchOptions& given) {
  static char out_buffer[1 << 16];
  static char err_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, StandardOutputIsTerminal() ? _IOLBF : _IOFBF,
               sizeof out_buffer);
  std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
  if (!given.note.empty() && !given.quiet) WriteError("note: " + VisibleText(given.note));
  // A signal before the commit ends the run as a stop does, from the moment standard input is
  // being copied.
  EndRunsBySignal();
  BatchOptions options = given;
  TemporaryFolder streams;
  std::string problem;
  if (int refused = TakeOutputs(&options, &problem); refused != 0) {
    WriteError(problem);
    std::fflush(stderr);
    return refused;
  }
  if (!PrepareStreams(&options, &streams)) {
    std::fflush(stderr);
    return 1;
  }
  const bool script_to_stdout = options.output == "-";
  const bool text_to_stdout = script_to_stdout || options.summary == "-" || options.preview == "-";
  SheetAnswerTable sheet;
  if (!options.answers.empty()) {
    int refused = ReadAnswers(options, &sheet);
    if (refused != 0) {
      std::fflush(stderr);
      return refused;
    }
  }
  TerminalServices terminal(options.verbose, options.quiet, text_to_stdout ? stderr : stdout,
                            given.report != "-");
  SheetAnswers answers(terminal, std::move(sheet));
  QuestionCounter services(options.answers.empty() ? static_cast<UserServices&>(terminal)
                                                   : answers);
  ConversionState state;
  InitConversionState(state, options.home);
  if (script_to_stdout) {
    state.OutputFolder = streams.Path();
    state.OutputShownAs = given.output;
    // Standard output is checked as the script's name would be, never another file: by its
    // handle (-o - >>B.NET would add the script to the report).
    state.ExtraFiles.push_back(OutputFile(given.output, options.output, "standard output"));
  } else {
    state.OutputOverride = options.output;
  }
  state.MeasureBoard = options.verbose || !options.summary.empty() || !options.preview.empty();
  // The files of this front end, which the run checks with its own before it writes anything.
  if (!options.answers.empty()) state.ExtraFiles.push_back({options.answers, "resolution sheet"});
  if (!options.summary.empty()) {
    state.ExtraFiles.push_back(OutputFile(given.summary, options.summary, "summary"));
  }
  if (!options.preview.empty()) {
    state.ExtraFiles.push_back(OutputFile(given.preview, options.preview, "preview"));
  }
  if (given.report == "-") state.InputShownAs = given.report;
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
    WriteError("note: script written to " + VisibleText(shown));
  }
  if (result == RunResult::kDone && !options.quiet) {
    for (std::int32_t line : answers.Unused()) {
      WriteError("note: " + VisibleText(options.answers) + ":" + std::to_string(line) +
                 ": not asked");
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
  int status = result != RunResult::kDone ? (state.FilesClash      ? 2
                                             : state.HomeNotLocked ? 3
                                                                   : 1)
               : not_copied                 ? 1
               : not_saved                  ? 3
               : options.strict && doubtful ? 5
                                            : 0;
  // The log is complete only once it is out: a run whose log was lost fails, and the summary
  // gives the status the run ends with.
  std::string reason;
  if (!terminal.FinishOutput(&reason)) {
    WriteError("standard output: " + reason);
    status = 1;
  }
  if (!options.preview.empty() && result == RunResult::kDone &&
      !WriteText(options.preview, [&state] { return PreviewSvgText(state); }, &reason)) {
    WriteError(VisibleText(OutputFile(given.preview, options.preview, "").path) + ": " + reason);
    status = 1;
  }
  if (!options.summary.empty() && !state.FilesClash) {
    RunFacts facts{result, status, services.Asked(), services.Asked() - terminal.Asked(),
                   given.report == "-", script_to_stdout};
    // A run that failed before its own check of its files still never writes over one of them.
    std::string clash;
    if (FindFileClash(RunFilesOf(state), &clash, &reason)) {
      WriteError(VisibleText(clash) + ": " + reason);
      status = status == 0 ? 2 : status;
    } else if (!WriteText(options.summary, [&] { return SummaryText(state, facts); }, &reason)) {
      WriteError(VisibleText(OutputFile(given.summary, options.summary, "").path) + ": " + reason);
      status = 1;
    }
  }
  DoneConversionState(state);
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
  return status;
}

int RunCheck(const BatchOptions& given) {
  EndRunsBySignal();  // the copy of standard input goes with a signal
  BatchOptions options = given;
  TemporaryFolder streams;
  if (!PrepareStreams(&options, &streams)) {
    std::fflush(stderr);
    return 1;
  }
  if (!options.note.empty()) {
    WriteError("note: " + VisibleText(options.note));
    std::fflush(stderr);
  }
  ConversionState state;
  InitConversionState(state, options.home);
  state.DefaultIniFileName = options.default_settings;
  state.InputFileName = options.report;
  if (given.report == "-") state.InputShownAs = given.report;
  std::vector<SheetRow> rows;
  std::string failure;
  std::vector<std::string> problems;
  bool checked = CheckConversion(state, &rows, &failure, &problems);
  DoneConversionState(state);
  // A failure's own line first, when it has one (a file that is no report has its reason only):
  // its reason follows it, as in a run.
  if (!checked && !failure.empty()) WriteError(VisibleText(failure));
  for (const std::string& problem : problems) WriteError(VisibleText(problem));
  if (!checked) {
    std::fflush(stderr);
    return 1;
  }
  std::string sheet = WriteSheet(rows);
  std::fwrite(sheet.data(), 1, sheet.size(), stdout);
  std::fflush(stdout);
  return rows.empty() ? 0 : 4;
}

}  // namespace skelvane
