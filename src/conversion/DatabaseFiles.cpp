/*
 * Takes a database from its first temporary to the queue of the commit. The caller calls
 * CreateDatabase, writes the lines only when that returned true, and then passes the same writer
 * to FinishDatabase. A failure at either step is logged, reported through FileProblem and recorded
 * by NotSaved, and adds nothing to state.Pending or state.Updates.
 */
#include "conversion/DatabaseFiles.h"

#include <utility>

#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"
#include "conversion/UserServices.h"
#include "support/AtomicFiles.h"
#include "support/FileSystem.h"

namespace skelvane {

void NotSaved(ConversionState& state, const std::string& name, std::string_view reason) {
  state.DatabasesNotSaved = true;
  state.NotSaved.push_back(name + ": " +
                           std::string(reason.empty() ? "cannot be written" : reason));
}

bool CreateDatabase(ConversionState& state, UserServices& services, const std::string& name,
                    bool read_ok, TextWriter* writer) {
  // This false is no failure: such a run writes no databases, so nothing is logged or marked as
  // not saved.
  if (state.DryRun && !state.KeepDatabases) return false;
  // A home named for the run but not there yet is made when it first gets a database.
  std::string unmade;
  if (read_ok && !FileExists(state.ExeDir) && !MakeDirectory(state.ExeDir, &unmade)) {
    services.Log("Couldn't create " + name);
    services.FileProblem(state.ExeDir, unmade);
    NotSaved(state, name, state.ExeDir + ": " + unmade);
    return false;
  }
  if (read_ok && writer->Create(name)) {
    // The rename gives the name a new file: its other names keep the old one.
    if (HardLinkCount(name) > 1) {
      services.Note(name + " has other names (hard links): they keep the old contents");
    }
    return true;
  }
  services.Log("Couldn't create " + name);
  // The writer has a reason only when Create was tried; with read_ok false it was not, so the
  // reason is worked out from the name.
  std::string reason = read_ok                       ? writer->Reason()
                       : LinkNotFollowed(state, name) ? std::string(kLinkNotFollowed)
                                                      : UnreadableReason(name);
  services.FileProblem(name, reason);
  NotSaved(state, name, reason);
  return false;
}

void FinishDatabase(ConversionState& state, UserServices& services, TextWriter* writer,
                    DatabaseUpdate update) {
  Replacement database;
  if (writer->Finish(/*durable=*/true, &database)) {
    state.Pending.Add(std::move(database));
    // Queued together with the file in Pending, which MergeChangedDatabases replaces when the
    // update's read_stamp is out of date.
    state.Updates.push_back(std::move(update));
  } else {
    services.Log("Couldn't create " + update.name);
    services.FileProblem(update.name, writer->Reason());
    NotSaved(state, update.name, writer->Reason());
  }
}

}  // namespace skelvane
