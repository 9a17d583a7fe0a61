// Batch mode: the conversion run on the terminal, without a window.
#pragma once

#include <string>

namespace skelvane {

struct BatchOptions {
  std::string home;    // where the settings file and the databases lie; empty for the executable's
  bool verbose = false;  // the debug log and the script's full path go to standard error
  bool quiet = false;    // no progress log and no notes: warnings, errors and prompts only
  std::string output;  // the script's name instead of the one the settings give; empty for that
  std::string note;    // a line for standard error before the run (where the settings come from)
  std::string report;
  std::string answers;  // a resolution sheet whose answers the run takes; empty for none
  bool strict = false;  // a run whose check warns ends with status 5 (its files still committed)
  std::string summary;  // where the JSON summary of the run goes; empty for none
  std::string preview;  // where the SVG picture of the placed board goes; empty for none
  std::string default_settings;  // read while the home holds no settings file (RunCheck)
};

// Converts options.report. Log lines go to standard output; the note, prompts and (with verbose)
// the debug log to standard error; answers come from standard input. Requires: nothing has been
// written to standard output or error yet (their buffers are set here). Returns the exit status:
// 0 when the run ended with "Done.", 3 when it did but a database could not be read or saved
// (the script was written; the answers were not kept), 1 when it could not open, could not create
// or was stopped, 5 with options.strict when the run ended with "Done." and the check of its
// script warned or an answer named a library that the catalogue of the user's libraries lacks
// (each such answer is noted, "skelvane: note: CPNN is not one of your libraries", and kept). The
// check's warnings go to standard error as "skelvane: warning: REPORT:LINE: TEXT", then their
// count. With options.summary, a JSON summary of the run is written there, atomically, at the end
// (a summary that cannot be written is reported and gives 1). With options.preview, the picture of
// the placed board is written there, atomically, after a run that ended with "Done." (one that
// cannot be written is reported and gives 1). A script, summary or picture of "-" goes to standard
// output, and the log then to standard error; more than one of them there is refused before the
// run ("skelvane: only one of the script, the summary and the preview can go to standard output",
// 2). With options.verbose or options.summary, the airwire
// length of the placed board is given: as "skelvane: note: airwire length N" on standard error, and
// in the summary. Both streams are flushed and checked here: a write to standard output that failed
// is said as "skelvane: standard output: REASON" (the reason of the first failed write) and gives
// 1; before the commit it stops the run with nothing committed. An output that is also another file
// of the run (the report, a database, the settings, the sheet, the lock, the script, the summary,
// the preview) is refused before anything is written ("skelvane: FILE: is also the ROLE (PATH)",
// 2); a home whose lock cannot be taken commits nothing and gives 3. An output that is standard
// output itself (/dev/stdout) is taken as "-" is; standard output is checked against the run's
// files by its handle (-o - >>REPORT is refused). Any other script that is no regular file is
// refused before the run ("skelvane: FILE: not a regular file (-o - writes the script to standard
// output)", 1).
// With options.answers, the sheet is read first, and its answers are checked against the
// questions of the run: a sheet that cannot be read or an answer that its prompt would refuse is
// reported as "skelvane: SHEET:LINE: REASON" and gives 2, before anything runs; a row that no
// question uses is noted as "skelvane: note: SHEET:LINE: not asked". The run then takes each
// row's answer as if typed, and asks only what the sheet leaves open.
int RunBatch(const BatchOptions& options);

// Prints the resolution sheet of options.report to standard output: every question a
// conversion would ask, in order, with suggestions; nothing is asked and no file written.
// Returns 0 when nothing would be asked, 4 when the sheet has rows, 1 when the report could not
// be opened.
int RunCheck(const BatchOptions& options);

}  // namespace skelvane
