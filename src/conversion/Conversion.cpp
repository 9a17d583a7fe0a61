#include "conversion/Conversion.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <iterator>

#include "conversion/Board.h"
#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseFiles.h"
#include "conversion/HomeFiles.h"
#include "conversion/Placements.h"
#include "conversion/ReportFormat.h"
#include "conversion/RunFiles.h"
#include "conversion/ScriptWriter.h"
#include "conversion/UserServices.h"
#include "conversion/WireList.h"
#include "settings/SettingsFile.h"
#include "support/AtomicFiles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

constexpr std::string_view kSettings = "Settings";
// Stands in for "%%" while the placeholders are replaced, and is then written as "%": so a 0xFF
// byte in a template line is written as "%" too.
constexpr char kMarker = '\xFF';

std::string Message(std::string_view text, std::string_view name) {
  std::string line(text);
  line += name;
  return line;
}

std::int32_t NumericSetting(const ConversionState& state, std::string_view key) {
  return RealSettingToInt(ReadSetting(state.Settings, kSettings, key));
}

// The base name of the script: the report's, cut to 8 characters unless long names are kept.
ShortText ScriptBaseName(const ConversionState& state, std::string_view path) {
  ShortText name = state.LongNames ? ExtractWholeBaseName(path) : ExtractBaseName(path);
  return WholeCharacters(name.view());
}

// Reads the report from the top for either marker, and goes back to the top. Returns false when
// it holds neither (another program's netlist, a binary file) or could not be read; *reason then
// says which.
[[nodiscard]] bool LooksLikeReport(TextReader& report, std::string* reason) {
  std::string_view line;
  bool found = false;
  while (!found && report.ReadLine(&line)) {
    std::string_view t = TrimView(line);
    found = IsMarker(t, kComponentMarker) || IsMarker(t, kWireMarker);
  }
  if (report.Failed()) {
    *reason = report.Reason();
    return false;
  }
  report.Rewind();
  if (report.Failed()) {
    *reason = report.Reason();
    return false;
  }
  if (!found) *reason = "not a wire-list report (no '<<< Component List >>>' line)";
  return found;
}

// The script's name as the settings make it: DestPath (or the current directory), then the
// report's base name and OutputExt upper-cased as a file name.
std::string DerivedScriptName(const ConversionState& state) {
  ShortText ext = ReadSetting(state.Settings, kSettings, "OutputExt");
  if (ext.empty()) ext = "SCR";
  ShortText dest = Trim(ReadSetting(state.Settings, kSettings, "DestPath"));
  std::string dir = !state.OutputFolder.empty() ? state.OutputFolder
                    : dest.empty()              ? std::string()
                                                : AddBackslash(dest);
  return dir + UpperCaseFileName((ScriptBaseName(state, state.InputFileName) + "." + ext).view());
}

[[nodiscard]] bool OpenFiles(ConversionState& state, UserServices& services) {
  std::string reason;
  if (state.InFile.OpenFor(state.InputFileName, &reason) != OpenResult::kOpened) {
    services.Log(Message("Couldn't open ", ShownInputName(state)));
    services.FileProblem(ShownInputName(state), reason);
    return false;
  }
  if (!LooksLikeReport(state.InFile, &reason)) {
    services.FileProblem(ShownInputName(state), reason);
    state.InFile.Close();
    return false;
  }
  state.LongNames = LongNamesOf(state.Settings);
  state.OutputFileName =
      !state.OutputOverride.empty() ? state.OutputOverride : DerivedScriptName(state);
  services.Log(Message("Output File Name : ", ShownOutputName(state)));
  // A script in the front end's own folder goes with the folder at a signal, even once renamed.
  if (!state.OutputFolder.empty()) RememberOwnFile(state.OutputFileName);
  // No output may be another file of the run: a script written over the report would destroy
  // it, one over a database every answer it holds.
  std::string clash;
  if (FindFileClash(RunFilesOf(state), &clash, &reason)) {
    if (clash == state.OutputFileName) services.Log(Message("Couldn't create ", clash));
    services.FileProblem(clash, reason);
    state.FilesClash = true;
    state.InFile.Close();
    return false;
  }
  if (!state.DryRun && !state.OutFile.Create(state.OutputFileName)) {
    services.Log(Message("Couldn't create ", state.OutputFileName));
    services.FileProblem(state.OutputFileName, state.OutFile.Reason());
    state.InFile.Close();
    return false;
  }
  state.Rotation = ReadSetting(state.Settings, kSettings, "Rotation");
  state.PosIncX = NumericSetting(state, "PosIncX");
  state.PosIncY = NumericSetting(state, "PosIncY");
  state.PosMaxX = NumericSetting(state, "PosMaxX");
  state.Placement = ParsePlacement(ReadSetting(state.Settings, kSettings, "Placement"));
  return true;
}

// Closes both files; *script is the script, for the commit. Returns false when it could not be
// written in full.
[[nodiscard]] bool CloseFiles(ConversionState& state, Replacement* script) {
  state.InFile.Close();
  return state.OutFile.Finish(/*durable=*/false, script);
}

// Takes the home's lock for the commit, with *held holding the terminating signals from the moment
// the lock is taken. A lock held by another run is waited for, with a note after a second; the
// signals are let through between the tries, so a signal while waiting ends the run with nothing
// committed and no lock file left. Returns false, with the reason said, when the lock cannot be
// taken at all (a link or a directory in its place, a file system without locks).
[[nodiscard]] bool LockHome(ConversionState& state, UserServices& services, HomeLock* lock,
                            std::optional<SignalsHeld>* held) {
  std::string path = LockFileName(state.ExeDir, state.ExeBaseName.view());
  std::string reason;
  bool held_by_another = false;
  auto start = std::chrono::steady_clock::now();
  bool noted = false;
  for (;;) {
    held->emplace();
    if (lock->TryLock(path, &reason, &held_by_another)) return true;
    held->reset();
    if (!held_by_another) {
      services.FileProblem(path, reason);
      return false;
    }
    if (!noted && std::chrono::steady_clock::now() - start >= std::chrono::seconds(1)) {
      services.Note("waiting for " + state.ExeDir + ", locked by another run");
      noted = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(noted ? 50 : 10));
  }
}

// Renames the script and then the databases into place (PendingFiles::Commit: a script that
// cannot be replaced keeps every database as it was). Another run on the same home may have
// added to a database since this run read it: under the home's lock, such a database is merged
// (its current lines, then this run's new entries), so that no run's answers are lost. The lock
// is taken only here, never while a question waits for its answer, and nothing is committed
// without it, nor when the front end could not show the log. Returns false when the lock could
// not be taken or the log not shown: every file is then abandoned.
// Otherwise *failed holds the files that could not be replaced, each with its reason.
[[nodiscard]] bool Commit(ConversionState& state, UserServices& services, Replacement* script,
                          std::vector<FileFailure>* failed) {
  if (!services.LogIntact()) {
    if (script != nullptr) state.Pending.Add(std::move(*script));
    state.Pending.Discard();
    state.Updates.clear();
    return false;
  }
  // The lock is declared after the held signals, so that it is let go before they are let
  // through: a signal then never leaves a lock file behind.
  std::optional<SignalsHeld> held;
  HomeLock lock;
  if (state.Updates.empty()) {
    held.emplace();
  } else if (!LockHome(state, services, &lock, &held)) {
    if (script != nullptr) {
      state.Pending.Add(std::move(*script));
    }
    state.Pending.Discard();
    state.Updates.clear();
    state.HomeNotLocked = true;
    return false;
  }
  // From here a signal waits until the commit is done and the lock let go, so that it leaves
  // no file half renamed.
  *failed = MergeChangedDatabases(state);
  if (script != nullptr) state.Pending.Add(std::move(*script));
  std::vector<std::string> targets = state.Pending.Targets();
  std::vector<std::string> reasons;
  std::vector<std::string> not_renamed = state.Pending.Commit(&reasons);
  for (const std::string& target : targets) {
    if (std::find(not_renamed.begin(), not_renamed.end(), target) == not_renamed.end()) {
      state.Committed.push_back(target);
    }
  }
  for (std::size_t i = 0; i < not_renamed.size(); ++i) {
    failed->push_back({not_renamed[i], i < reasons.size() ? reasons[i] : std::string()});
  }
  state.Updates.clear();
  return true;
}

// True when the report at state.InputFileName is still the file the run opened, as it was then:
// a report rewritten or replaced during the run would give a script made of two versions.
bool ReportUnchanged(const ConversionState& state, const FileIdentity& opened) {
  FileIdentity now;
  FileIdentity at_path;
  return state.InFile.Identity(&now) && now == opened &&
         FileIdentityOf(state.InputFileName, &at_path) && at_path == opened;
}

// The warnings of the run: what it noticed while reading the report and what the check of the
// script found, in the order of their report lines.
std::vector<CheckWarning> RunWarnings(const ConversionState& state,
                                      std::vector<CheckWarning> checked) {
  std::vector<CheckWarning> warnings = state.ReadWarnings;
  state.LeftOut.AddWarnings(&warnings);
  if (warnings.empty()) return checked;
  auto by_line = [](const CheckWarning& a, const CheckWarning& b) {
    return a.report_line < b.report_line;
  };
  std::stable_sort(warnings.begin(), warnings.end(), by_line);
  std::vector<CheckWarning> merged;
  merged.reserve(warnings.size() + checked.size());
  std::merge(std::make_move_iterator(warnings.begin()), std::make_move_iterator(warnings.end()),
             std::make_move_iterator(checked.begin()), std::make_move_iterator(checked.end()),
             std::back_inserter(merged), by_line);
  return merged;
}

// True, with the reason said, when a read of the report failed: the passes saw only part of it.
bool ReportReadFailed(ConversionState& state, UserServices& services) {
  if (!state.InFile.Failed() || state.ReadFailed) return state.ReadFailed;
  services.FileProblem(ShownInputName(state), state.InFile.Reason());
  state.ReadFailed = true;
  return true;
}

// Logs "Couldn't create" for each file, and its reason.
void ReportFailures(UserServices& services, const std::vector<FileFailure>& failed) {
  for (const FileFailure& failure : failed) {
    services.Log(Message("Couldn't create ", failure.name));
    services.FileProblem(failure.name, failure.reason);
  }
}

// Commits the databases the run has written so far, and no script: a dry run that keeps its
// databases, and a stopped run whose user keeps the answers. Returns false, with the databases
// that could not be replaced logged and DatabasesNotSaved set, when some could not be (or the
// home's lock could not be taken: then none is).
bool CommitDatabasesOnly(ConversionState& state, UserServices& services) {
  std::vector<FileFailure> failed;
  bool locked = Commit(state, services, nullptr, &failed);
  ReportFailures(services, failed);
  if (!locked) state.DatabasesNotSaved = true;  // nothing committed: the lock's reason was said
  for (const FileFailure& failure : failed) NotSaved(state, failure.name, failure.reason);
  return locked && failed.empty();
}

// Ends a run that wrote nothing: every file it began is removed.
void Abandon(ConversionState& state) {
  state.InFile.Close();
  state.OutFile.Discard();
  state.Pending.Discard();
  state.Updates.clear();
}

// Ends a stopped run: nothing it began is committed, unless keep_answers and its user keeps the
// answers taken, which commits the databases with them.
RunResult Stopped(ConversionState& state, UserServices& services, bool keep_answers) {
  state.InFile.Close();
  state.OutFile.Discard();
  if (keep_answers && KeepAnswersOfStop(state, services)) CommitDatabasesOnly(state, services);
  Abandon(state);
  services.Log("Conversion stopped.");
  return RunResult::kStopped;
}

}  // namespace

bool SelectInputFile(ConversionState& state, UserServices& services, const std::string& name) {
  if (!IsRegularFile(name)) {
    state.InputFileName.clear();
    return false;
  }
  state.InputFileName = name;
  services.Log(Message("Input File : ", ShownInputName(state)));
  return true;
}

bool KeepAnswersOfStop(ConversionState& state, UserServices& services) {
  if (!state.StopDecided) {
    state.StopDecided = true;
    state.KeepStopped = state.AnswersTaken > 0 && services.KeepAnswers(state.AnswersTaken);
  }
  return state.KeepStopped;
}

void WriteTemplate(ConversionState& state, std::string_view section) {
  ShortText base = ScriptBaseName(state, state.OutputFileName);
  for (std::int32_t n = 0;; ++n) {
    ShortText v = ReadSetting(state.Settings, section, ("L" + IntToStr(n)).view());
    if (v.empty()) return;
    v = ReplaceAll(v, "%%", std::string_view(&kMarker, 1));
    v = ReplaceAll(v, "%n", base);
    v = ReplaceAll(v, "%N", base);
    v = ReplaceAll(v, std::string_view(&kMarker, 1), "%");
    ScriptWriter(state.OutFile).TemplateLine(v);
  }
}

RunResult RunConversion(ConversionState& state, UserServices& services) {
  services.ClearDebug();
  state.Warnings.clear();
  state.Counts = ScriptCounts();
  state.Committed.clear();
  state.Board = PlacedBoard();
  Abandon(state);
  state.DatabasesNotSaved = false;
  state.FilesClash = false;
  state.HomeNotLocked = false;
  state.ReadFailed = false;
  state.NotSaved.clear();
  state.Uncatalogued.clear();
  state.Libraries.reset();
  state.AnswersTaken = 0;
  state.StopDecided = false;
  state.KeepStopped = false;
  state.IniFileName = SettingsFileName(state);
  state.HomeOpenToOthers = OthersMayWrite(state.ExeDir);
  if (state.HomeOpenToOthers) {
    services.Note((state.ExeDir.empty() ? std::string("./") : state.ExeDir) +
                  " may be written by other users: its symbolic links are not followed");
  }
  // The settings are read once, here: every look-up of the run answers from this reading. A file
  // that is there but cannot be read is said so, and the run goes on with the defaults.
  std::string reason;
  bool read_failed = false;
  if (LinkNotFollowed(state, state.IniFileName)) {
    state.Settings = SettingsFile();
    services.FileProblem(state.IniFileName, kLinkNotFollowed);
  } else if (!LoadSettings(state.IniFileName, &state.Settings, &reason, &read_failed)) {
    services.FileProblem(state.IniFileName, reason);
    // A file read in part would give a run of half its settings.
    if (read_failed) return RunResult::kFailed;
  }
  if (!OpenFiles(state, services)) return RunResult::kFailed;
  FileIdentity report;
  if (!state.InFile.Identity(&report)) report = FileIdentity();
  state.PartsDb.Clear();
  state.Intended.Clear();
  state.LeftOut.Clear();
  state.ReadWarnings.clear();
  WriteTemplate(state, "Header0");
  // Between the passes, and inside those that ask, the run looks at its stop flag.
  auto going = [&services] { return !services.StopRequested(); };
  bool completed = going();
  if (completed && LoadComponents(state, services) && !ReportReadFailed(state, services)) {
    completed = going() && ResolveLibraries(state, services);
    if (completed) {
      SortComponents(state, services);
      PlaceBoard(state);
      completed = going();
    }
    if (completed) {
      WritePlacements(state);
      WriteTemplate(state, "Footer0");
      completed = going() && ProcessNodes(state, services);
      if (completed) WriteTemplate(state, "Header1");
    }
  }
  if (completed && ReportReadFailed(state, services)) completed = false;
  if (state.ReadFailed) {
    // What the passes read is not the report: nothing of the run is kept.
    Abandon(state);
    return RunResult::kFailed;
  }
  bool changed = completed && !ReportUnchanged(state, report);
  if (changed) services.FileProblem(ShownInputName(state), "changed during the run");
  if (completed && !changed && !going()) completed = false;
  if (!completed || changed) return Stopped(state, services, /*keep_answers=*/!changed);
  if (state.DryRun) {
    // A dry run writes no script; one that keeps its databases commits them as a run does.
    state.InFile.Close();
    bool committed = !state.KeepDatabases || CommitDatabasesOnly(state, services);
    Abandon(state);
    return committed ? RunResult::kDone : RunResult::kFailed;
  }
  WriteTemplate(state, "Footer1");
  std::string script = state.OutputFileName;
  Replacement finished;
  if (!CloseFiles(state, &finished)) {
    std::string reason = state.OutFile.Reason();
    Abandon(state);
    services.Log(Message("Couldn't create ", script));
    services.FileProblem(script, reason);
    return RunResult::kFailed;
  }
  // The script is checked as it will be committed; what the check finds changes nothing. A
  // script that cannot be read back is not committed unchecked.
  std::string unreadable;
  if (!CheckWrittenScript(state, finished, &unreadable)) {
    state.Pending.Add(std::move(finished));  // discarded with the rest
    Abandon(state);
    services.FileProblem(script, unreadable);
    services.Log(Message("Couldn't create ", script));
    return RunResult::kFailed;
  }
  state.Warnings = RunWarnings(state, std::move(state.Warnings));
  if (!going()) {
    // Stopped during the check: the finished script goes the way of an unfinished one.
    state.Pending.Add(std::move(finished));
    state.Pending.Withdraw(script);
    state.Warnings.clear();
    state.Counts = ScriptCounts();
    return Stopped(state, services, /*keep_answers=*/true);
  }
  std::vector<FileFailure> failed;
  bool script_failed = !Commit(state, services, &finished, &failed);
  ReportFailures(services, failed);
  for (const FileFailure& failure : failed) {
    if (failure.name != script) NotSaved(state, failure.name, failure.reason);
    if (failure.name == script) script_failed = true;
  }
  if (script_failed) {
    state.Warnings.clear();
    state.Counts = ScriptCounts();
    return RunResult::kFailed;
  }
  services.Log("Done.");
  return RunResult::kDone;
}

}  // namespace skelvane
