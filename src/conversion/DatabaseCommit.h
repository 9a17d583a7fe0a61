// The commit of what a run learned into the two databases, safe against other runs on the same
// home: under an exclusive lock on the home, a database that changed since the run read it is
// read again and written as it now is plus this run's new entries that it does not yet hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/FileSystem.h"
#include "support/ShortText.h"

namespace skelvane {

struct ConversionState;
class UserServices;

// What identifies a file's content at one moment: it changed when any part differs.
struct FileStamp {
  bool exists = false;
  FileIdentity identity;  // device, inode, size and modification time
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampFile(const std::string& name);

// A database that a pass rewrote: the file as it stood when the pass read it, and the entries
// the pass added (for the library map the form and the library, for the pin definitions the key,
// the pin name and the number, for the rules the pattern and the library), in the order asked.
struct DatabaseUpdate {
  enum class Kind { kLibraryMap, kPinDefinitions, kFamilyRules };
  Kind kind = Kind::kLibraryMap;
  std::string name;
  FileStamp read_stamp;
  std::vector<std::vector<ShortText>> added;
};

// Requires: the passes' files are queued in state.Pending. For every update whose database
// changed since it was read, queues in their place the database as it now is plus the added
// entries that it does not hold yet. Returns the names that could not be read or written now
// (their queued files are withdrawn, so they stay as they are); *unread, those that could not be
// read. Requires: the home is locked.
std::vector<std::string> MergeChangedDatabases(ConversionState& state,
                                               std::vector<std::string>* unread);

// Why a file that exists cannot be read, in the system's words ("Is a directory", "Not a regular
// file", "Permission denied").
std::string UnreadableReason(const std::string& name);

}  // namespace skelvane
