#include "conversion/DatabaseCommit.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "conversion/ConversionState.h"
#include "conversion/LibraryMap.h"
#include "conversion/PinDefinitionFile.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

// The text that tells one entry from another: a form; a key and a pin name.
std::string EntryKey(std::string_view a, std::string_view b = {}) {
  std::string text(a);
  text += '\0';
  text += b;
  return text;
}

// The lines of the library map as it now is, then the added entries whose form it lacks.
[[nodiscard]] bool MergedLibraryMap(const ConversionState& state, const DatabaseUpdate& update,
                                    std::vector<ShortText>* lines) {
  std::unordered_set<std::string> held;
  auto take = [&](const LibraryMapEntry& entry) {
    held.insert(EntryKey(entry.form));
    lines->push_back(LibraryMapLine(entry));
  };
  if (FileExists(update.name) && !ReadLibraryMap(update.name, take, state.LongNames)) return false;
  for (const std::vector<ShortText>& added : update.added) {
    if (held.insert(EntryKey(added[0])).second) {
      lines->push_back(LibraryMapLine({added[0], added[1]}));
    }
  }
  return true;
}

// The lines of the pin definitions as they now are, then the added entries for which no line
// with a number has the same key and pin name. Lines read stay long where they were.
[[nodiscard]] bool MergedPinDefinitions(const ConversionState& state,
                                        const DatabaseUpdate& update,
                                        std::vector<ShortText>* lines) {
  std::unordered_set<std::string> held;
  auto take = [&](const PinDefinition& d) {
    if (!d.number.empty()) held.insert(EntryKey(d.key, d.pin_name));
    lines->push_back(PinDefinitionLine(d.key, d.pin_name, d.number, /*allow_long=*/true));
  };
  if (FileExists(update.name) && !ReadPinDefinitionFile(update.name, take, state.LongNames)) {
    return false;
  }
  for (const std::vector<ShortText>& added : update.added) {
    if (held.insert(EntryKey(added[0], added[1])).second) {
      lines->push_back(PinDefinitionLine(added[0], added[1], added[2], state.LongNames));
    }
  }
  return true;
}

}  // namespace

FileStamp StampFile(const std::string& name) {
  FileStamp stamp;
#ifdef _WIN32
  std::error_code ec;
  auto size = std::filesystem::file_size(name, ec);
  if (ec) return stamp;
  stamp.exists = true;
  stamp.size = size;
  stamp.mtime_ns = std::filesystem::last_write_time(name, ec).time_since_epoch().count();
#else
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
#endif
  return stamp;
}

std::vector<std::string> MergeChangedDatabases(ConversionState& state,
                                               std::vector<std::string>* unread) {
  std::vector<std::string> failed;
  for (const DatabaseUpdate& update : state.Updates) {
    if (StampFile(update.name) == update.read_stamp) continue;
    std::vector<ShortText> lines;
    bool read = update.kind == DatabaseUpdate::Kind::kLibraryMap
                    ? MergedLibraryMap(state, update, &lines)
                    : MergedPinDefinitions(state, update, &lines);
    TextWriter file;
    Replacement merged;
    if (read && file.Create(update.name)) {
      for (const ShortText& line : lines) file.WriteLine(line);
      if (file.Finish(/*durable=*/true, &merged)) {
        state.Pending.Add(std::move(merged));
        continue;
      }
    }
    state.Pending.Withdraw(update.name);
    failed.push_back(update.name);
    if (!read) unread->push_back(update.name);
  }
  return failed;
}

std::string UnreadableReason(const std::string& name) {
  if (!IsRegularFile(name)) return "not a regular file";
#ifndef _WIN32
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  char byte;
  ssize_t n = read(fd, &byte, 1);
  int error = errno;
  close(fd);
  if (n < 0) return std::strerror(error);
#endif
  return "cannot be read";
}

std::string HomeLockFileName(const ConversionState& state) {
  return state.ExeDir + "." + state.ExeBaseName.str() + ".lock";
}

// The lock file is removed by the run that releases it, so a run that waited on a file that is
// gone by the time it holds the lock tries again with the file now at the name.
bool HomeLock::Lock(const std::string& name) {
  Unlock();
#ifdef _WIN32
  (void)name;
  return false;
#else
  for (;;) {
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    int r;
    do {
      r = flock(fd, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    struct stat held, named;
    if (r != 0 || fstat(fd, &held) != 0) {
      close(fd);
      return false;
    }
    if (stat(name.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      handle_ = fd;
      name_ = name;
      return true;
    }
    close(fd);
  }
#endif
}

void HomeLock::Unlock() {
#ifndef _WIN32
  if (handle_ < 0) return;
  unlink(name_.c_str());
  close(handle_);
#endif
  handle_ = -1;
}

}  // namespace skelvane
