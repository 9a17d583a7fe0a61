// The state a front end keeps between conversions: the home, the settings as a run read them,
// the files of the run and what the last run found. The run itself is in Conversion.h, the
// home's file names in HomeFiles.h, the database files of a run in DatabaseFiles.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/Board.h"
#include "conversion/ConnectivityCheck.h"
#include "conversion/DatabaseCommit.h"
#include "conversion/FamilyRules.h"
#include "conversion/IntendedScript.h"
#include "conversion/LeftOutParts.h"
#include "conversion/PartRecord.h"
#include "conversion/ReportFormat.h"
#include "conversion/RunFiles.h"
#include "conversion/ReportReader.h"
#include "settings/SettingsFile.h"
#include "support/AtomicFiles.h"
#include "support/LineReader.h"
#include "support/ShortText.h"
#include "support/StringChain.h"

namespace skelvane {

class UserServices;
struct Catalogue;

struct ConversionState {
  ShortText ExeBaseName;      // the executable's base name, upper case: SKELVANE
  std::string ExeDir;         // where the settings file and the databases lie; ends in a separator
  std::string IniFileName;    // the settings file
  // Read in place of the home's settings file while the home has none: the default that a first
  // run will copy there, so that a look before that run reads the settings it will have.
  std::string DefaultIniFileName;
  SettingsFile Settings;      // the settings file as the run read it at its start
  std::string InputFileName;  // the report to convert; empty until one is chosen
  std::string OutputFileName;
  std::string OutputOverride;  // when not empty, the script's name instead of the derived one
  // When not empty, the derived name's folder instead of DestPath: a front end's own folder
  // (RememberOwnFolder), where the script is remembered as the process's own once named.
  std::string OutputFolder;
  // How the log and the reasons name the report and the script, when not by their paths: "-"
  // for the copy of standard input and the script held for standard output. Empty for the paths.
  std::string InputShownAs;
  std::string OutputShownAs;
  // The front end's own files of the run (a resolution sheet read, a summary written), which no
  // file of the run may be, nor they one of the run's outputs.
  std::vector<RunFile> ExtraFiles;
  // Set by a run that refused to start because one of its outputs is also another of its files.
  bool FilesClash = false;
  // Other users may write the home: none of its symbolic links is followed (LinkNotFollowed).
  bool HomeOpenToOthers = false;
  // Set by a run that stopped because a read of the report or a database failed part way.
  bool ReadFailed = false;
  // Set by a run that committed nothing because the home's lock could not be taken.
  bool HomeNotLocked = false;
  ShortText Rotation;
  std::int32_t PosIncX = 0;
  std::int32_t PosIncY = 0;
  std::int32_t PosMaxX = 0;
  // Setting LongNames: names are kept whole instead of cut to the fixed column widths (the library
  // to 8, the script's base name to 8, the package to 20, the pin definitions' columns).
  bool LongNames = false;
  PlacementKind Placement = PlacementKind::kGrid;  // the setting Placement
  // Set by a front end that shows the board or its airwire length: the run then reads the nets
  // and measures the board even in the grid order (PlaceBoard).
  bool MeasureBoard = false;
  ReportFormat Format;  // the columns of the report being read, chosen by LoadComponents
  NetlistReader Report;  // reads InFile for the component pass and the wire pass
  // A run that only finds out what it would ask: it reads the report and the databases, asks, and
  // creates no file at all (not even a temporary one), so nothing is written or committed.
  bool DryRun = false;
  // With DryRun: the databases are still written and committed when the run gets through, the
  // script still never is. This saves the answers of a resolution sheet.
  bool KeepDatabases = false;
  TextReader InFile;
  TextWriter OutFile;
  // The component records of the last run: library, reference, type, form in fixed columns.
  StringChain PartsDb;
  // What the current run meant to write into its script, for the check of what it wrote.
  IntendedScript Intended;
  // The parts of the report that the run leaves out, and what it noticed while reading the
  // report (a reference read from the wire list); their warnings stand with the check's.
  PartsLeftOut LeftOut;
  std::vector<CheckWarning> ReadWarnings;
  // Where the placement pass put the parts of PartsDb, with the nets between them.
  PlacedBoard Board;
  // The pin lines the wire pass of the current run wrote.
  std::int64_t PinLines = 0;
  // The catalogue of the user's libraries (the Libraries setting) as the library pass of the
  // last run read it; null when the setting names nothing or no pass read it.
  std::shared_ptr<const Catalogue> Libraries;
  // Rules for families that the front end adds to the rules file with the next run: they answer
  // that run's packages as the file's rules do (after them), and are committed with it.
  std::vector<FamilyRule> NewRules;
  // The library answers of the run that the catalogue lacks and that were used anyway, in the
  // order given, each once.
  std::vector<std::string> Uncatalogued;
  // The script and the databases written by the current run, committed when it reaches "Done.".
  PendingFiles Pending;
  // What the passes added to the databases, for the commit to merge with other runs' additions.
  std::vector<DatabaseUpdate> Updates;
  // Set by a run whose answers could not all be kept: a database could not be read, written or
  // replaced. The script is still written.
  bool DatabasesNotSaved = false;
  // Why, one "NAME: REASON" for each database that was not saved, in the system's words where it
  // gave them.
  std::vector<std::string> NotSaved;
  // The answers the current run has taken, and, once a stopped run has asked its user
  // (KeepAnswersOfStop), whether it keeps them.
  std::int32_t AnswersTaken = 0;
  bool StopDecided = false;
  bool KeepStopped = false;
  // The warnings of the last finished run: what it noticed while reading the report, the parts
  // it left out and what the check of its script found, in the order of their report lines;
  // empty for a run that did not finish.
  std::vector<CheckWarning> Warnings;
  // What the checked script holds, and the files the last run committed, in the order written;
  // both empty for a run that did not finish.
  ScriptCounts Counts;
  std::vector<std::string> Committed;
};

// The report's and the script's names as the user knows them: InputShownAs and OutputShownAs
// when set, else the paths.
inline const std::string& ShownInputName(const ConversionState& state) {
  return state.InputShownAs.empty() ? state.InputFileName : state.InputShownAs;
}
inline const std::string& ShownOutputName(const ConversionState& state) {
  return state.OutputShownAs.empty() ? state.OutputFileName : state.OutputShownAs;
}

}  // namespace skelvane
