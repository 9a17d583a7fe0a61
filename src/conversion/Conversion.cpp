#include "conversion/Conversion.h"

#include <algorithm>
#include <iterator>

#include "conversion/Board.h"
#include "conversion/Components.h"
#include "conversion/ConversionState.h"
#include "conversion/DatabaseFiles.h"
#include "conversion/HomeFiles.h"
#include "conversion/Placements.h"
#include "conversion/ScriptWriter.h"
#include "conversion/UserServices.h"
#include "conversion/WireList.h"
#include "settings/SettingsFile.h"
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

// Marks the run's answers as not all kept, with the database and why.
void NotSaved(ConversionState& state, const std::string& name, std::string_view reason) {
  state.DatabasesNotSaved = true;
  state.NotSaved.push_back(name + ": " + std::string(reason.empty() ? "cannot be written" : reason));
}

std::int32_t NumericSetting(const ConversionState& state, std::string_view key) {
  return RealSettingToInt(ReadSetting(state.Settings, kSettings, key));
}

// The base name of the script: the report's, cut to 8 characters unless long names are kept.
ShortText ScriptBaseName(const ConversionState& state, std::string_view path) {
  return state.LongNames ? ExtractWholeBaseName(path) : ExtractBaseName(path);
}

[[nodiscard]] bool OpenFiles(ConversionState& state, UserServices& services) {
  if (!state.InFile.Open(state.InputFileName)) {
    services.Log(Message("Couldn't open ", state.InputFileName));
    return false;
  }
  ShortText ext = ReadSetting(state.Settings, kSettings, "OutputExt");
  if (ext.empty()) ext = "SCR";
  ShortText dest = Trim(ReadSetting(state.Settings, kSettings, "DestPath"));
  std::string dir = !state.OutputFolder.empty() ? state.OutputFolder
                    : dest.empty()              ? std::string()
                                                : AddBackslash(dest);
  state.LongNames = LongNamesOf(state.Settings);
  state.OutputFileName =
      !state.OutputOverride.empty()
          ? state.OutputOverride
          : dir + UpperCase(ScriptBaseName(state, state.InputFileName) + "." + ext).str();
  services.Log(Message("Output File Name : ", state.OutputFileName));
  // Writing the script over the report it is made from would destroy the report.
  if (SameFile(state.OutputFileName, state.InputFileName) ||
      (!state.DryRun && !state.OutFile.Create(state.OutputFileName))) {
    services.Log(Message("Couldn't create ", state.OutputFileName));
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

// Renames the script and then the databases into place (PendingFiles renames the file added
// last, the script, first; when it cannot be renamed, nothing is). Another run on the same home
// may have added to a database since this run read it: under the home's lock, such a database is
// merged (its current lines, then this run's new entries), so that no run's answers are lost.
// The lock is taken only here, never while a question waits for its answer. Returns the files
// that could not be replaced; *unread, those of them that could not be read again.
std::vector<std::string> Commit(ConversionState& state, Replacement* script,
                                std::vector<std::string>* unread,
                                std::vector<std::string>* reasons) {
  // A signal waits until the commit is done and the lock let go, so that it leaves no lock file.
  SignalsHeld held;
  HomeLock lock;
  std::string reason;
  if (!state.Updates.empty()) {
    (void)lock.Lock(LockFileName(state.ExeDir, state.ExeBaseName.view()), &reason);
  }
  std::vector<std::string> failed = MergeChangedDatabases(state, unread);
  for (const std::string& name : failed) {
    bool read = std::find(unread->begin(), unread->end(), name) == unread->end();
    reasons->push_back(read ? std::string("cannot be merged") : UnreadableReason(name));
  }
  if (script != nullptr) state.Pending.Add(std::move(*script));
  std::vector<std::string> targets = state.Pending.Targets();
  std::vector<std::string> why_not_renamed;
  std::vector<std::string> not_renamed = state.Pending.Commit(&why_not_renamed);
  reasons->insert(reasons->end(), why_not_renamed.begin(), why_not_renamed.end());
  for (const std::string& target : targets) {
    if (std::find(not_renamed.begin(), not_renamed.end(), target) == not_renamed.end()) {
      state.Committed.push_back(target);
    }
  }
  failed.insert(failed.end(), not_renamed.begin(), not_renamed.end());
  state.Updates.clear();
  return failed;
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

// Commits the databases the run has written so far, and no script: a dry run that keeps its
// databases, and a stopped run whose user keeps the answers. Returns false, with the databases
// that could not be replaced logged and DatabasesNotSaved set, when some could not be.
bool CommitDatabasesOnly(ConversionState& state, UserServices& services) {
  std::vector<std::string> unread;
  std::vector<std::string> reasons;
  std::vector<std::string> failed = Commit(state, nullptr, &unread, &reasons);
  for (std::size_t i = 0; i < failed.size(); ++i) {
    const std::string& name = failed[i];
    services.Log(Message("Couldn't create ", name));
    if (std::find(unread.begin(), unread.end(), name) != unread.end()) {
      services.FileProblem(name, UnreadableReason(name));
    }
    NotSaved(state, name, i < reasons.size() ? reasons[i] : std::string());
  }
  return failed.empty();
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

void InitConversionStateFor(ConversionState& state, const std::string& exe_path,
                            const std::string& home) {
  state.PartsDb.Clear();
  state.ExeDir = home.empty() ? DirectoryOf(exe_path) : AddBackslash(home);
  state.ExeBaseName = UpperCase(ExtractBaseName(exe_path));
  if (state.ExeBaseName.empty()) state.ExeBaseName = "SKELVANE";
  state.IniFileName = SettingsFileName(state);
}

void InitConversionState(ConversionState& state, const std::string& home) {
  InitConversionStateFor(state, ExecutablePath(), home);
}

void DoneConversionState(ConversionState& state) { state.PartsDb.Done(); }

std::string SettingsFileName(const ConversionState& state) {
  std::string own = FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".INI").view());
  if (!state.DefaultIniFileName.empty() && !FileExists(own)) return state.DefaultIniFileName;
  return own;
}

std::string LibraryMapFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".ldf").view());
}

std::string PinDefinitionsFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".pdf").view());
}

std::string FamilyRulesFileName(const ConversionState& state) {
  return FindCompanionFile(state.ExeDir, (state.ExeBaseName + ".rules").view());
}

bool HomeLongNames(const ConversionState& state) {
  SettingsFile settings;
  std::string reason;
  (void)LoadSettings(SettingsFileName(state), &settings, &reason);
  return LongNamesOf(settings);
}

bool SelectInputFile(ConversionState& state, UserServices& services, const std::string& name) {
  if (!IsRegularFile(name)) {
    state.InputFileName.clear();
    return false;
  }
  state.InputFileName = name;
  services.Log(Message("Input File : ", name));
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

bool CreateDatabase(ConversionState& state, UserServices& services, const std::string& name,
                    bool read_ok, TextWriter* writer) {
  if (state.DryRun && !state.KeepDatabases) return false;
  if (read_ok && writer->Create(name)) return true;
  services.Log(Message("Couldn't create ", name));
  if (!read_ok) services.FileProblem(name, UnreadableReason(name));
  NotSaved(state, name, read_ok ? writer->Reason() : UnreadableReason(name));
  return false;
}

void FinishDatabase(ConversionState& state, UserServices& services, TextWriter* writer,
                    DatabaseUpdate update) {
  Replacement database;
  if (writer->Finish(/*durable=*/true, &database)) {
    state.Pending.Add(std::move(database));
    state.Updates.push_back(std::move(update));
  } else {
    services.Log(Message("Couldn't create ", update.name));
    NotSaved(state, update.name, writer->Reason());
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
  state.NotSaved.clear();
  state.Uncatalogued.clear();
  state.Libraries.reset();
  state.AnswersTaken = 0;
  state.StopDecided = false;
  state.KeepStopped = false;
  state.IniFileName = SettingsFileName(state);
  // The settings are read once, here: every look-up of the run answers from this reading. A file
  // that is there but cannot be read is said so, and the run goes on with the defaults.
  std::string reason;
  if (!LoadSettings(state.IniFileName, &state.Settings, &reason)) {
    services.FileProblem(state.IniFileName, reason);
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
  if (completed && LoadComponents(state, services)) {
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
  bool changed = completed && !ReportUnchanged(state, report);
  if (changed) services.FileProblem(state.InputFileName, "changed during the run");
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
    Abandon(state);
    services.Log(Message("Couldn't create ", script));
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
  std::vector<std::string> unread;
  std::vector<std::string> reasons;
  std::vector<std::string> failed = Commit(state, &finished, &unread, &reasons);
  for (std::size_t i = 0; i < failed.size(); ++i) {
    const std::string& name = failed[i];
    services.Log(Message("Couldn't create ", name));
    if (std::find(unread.begin(), unread.end(), name) != unread.end()) {
      services.FileProblem(name, UnreadableReason(name));
    }
    if (name != script) NotSaved(state, name, i < reasons.size() ? reasons[i] : std::string());
  }
  if (std::find(failed.begin(), failed.end(), script) != failed.end()) {
    state.Warnings.clear();
    state.Counts = ScriptCounts();
    return RunResult::kFailed;
  }
  services.Log("Done.");
  return RunResult::kDone;
}

}  // namespace skelvane
