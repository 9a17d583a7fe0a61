#include "support/AtomicFiles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"

namespace skelvane {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::string_view kTempMark = ".tmp-";

// The named temporaries of this process, for RemoveTemporariesNow. A signal handler may read the
// table at any moment: a slot's name is complete before its flag says so, and the flag is
// cleared before the name is changed.
struct TempSlot {
  volatile std::sig_atomic_t used = 0;
  char name[4096];
};
TempSlot temp_slots[8];
// The files and folders of this process's own that are no temporaries of a replacement, in the
// same way (RememberOwnFile, RememberOwnFolder).
TempSlot own_files[4];
TempSlot own_folders[2];

template <std::size_t N>
void Remember(TempSlot (&slots)[N], const std::string& name) {
  if (name.size() >= sizeof slots[0].name) return;
  for (TempSlot& slot : slots) {
    if (slot.used) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

// Forgets name, or with under every name that begins with it.
template <std::size_t N>
void Forget(TempSlot (&slots)[N], const std::string& name, bool under = false) {
  for (TempSlot& slot : slots) {
    if (slot.used && (under ? std::string_view(slot.name).substr(0, name.size()) == name
                            : name == slot.name)) {
      slot.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  }
}

void RememberTemporary(const std::string& name) { Remember(temp_slots, name); }
void ForgetTemporary(const std::string& name) { Forget(temp_slots, name); }

// Removes a named temporary and forgets it.
void RemoveTemporary(std::string* name) {
  if (name->empty()) return;
  ForgetTemporary(*name);
  RemoveFileNow(name->c_str());
  name->clear();
}

// The start of every temporary name of this process for place: ".NAME.tmp-PID-".
std::string TempPrefix(const std::string& place) {
  std::string dir = DirectoryOf(place);
  return dir + "." + place.substr(dir.size()) + std::string(kTempMark) +
         std::to_string(ProcessId()) + "-";
}

// The process id in a temporary's name, or 0 when name is no temporary's.
long TempOwner(std::string_view name) {
  std::size_t mark = name.rfind(kTempMark);
  if (name.empty() || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kTempMark.size());
  std::size_t digits = 0;
  long pid = 0;
  while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') {
    pid = pid * 10 + (rest[digits++] - '0');
  }
  if (digits == 0 || rest.size() != digits + 7 || rest[digits] != '-') return 0;
  for (char c : rest.substr(digits + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  }
  return pid;
}

// Names the unnamed file of a replacement beside its place, as its temporary.
bool NameUnnamed(Replacement& file) {
  // Six characters of a sequence seeded by the process and the clock, as mkstemp picks them.
  static std::uint64_t state =
      static_cast<std::uint64_t>(ProcessId()) * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string prefix = TempPrefix(file.place);
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kChars[(state >> (16 + 5 * i)) % (sizeof kChars - 1)];
    RememberTemporary(name);
    if (LinkUnnamed(file.handle, name)) {
      file.temp_name = name;
      return true;
    }
    int error = LastError();
    ForgetTemporary(name);
    if (error != EEXIST) {
      errno = error;
      return false;
    }
  }
  return false;
}

// Lets go of a replacement that will not be committed.
void Release(Replacement& file) {
  if (file.handle >= 0) CloseHandle(file.handle);
  file.handle = -1;
  RemoveTemporary(&file.temp_name);
}

// Readies a file for its rename: a file without a name gets one beside its place, unless there
// is nothing there yet, in which case it takes the place's own name in one step at the rename.
bool Prepare(Replacement& file) {
  if (file.handle < 0 || !FileExists(file.place)) return true;
  return NameUnnamed(file);
}

// Puts a prepared file in its place.
bool Rename(Replacement& file) {
  if (file.temp_name.empty()) {
    if (LinkUnnamed(file.handle, file.place)) return true;
    // Something took the place meanwhile: name the file beside it and rename it over that.
    if (LastError() != EEXIST || !NameUnnamed(file)) return false;
  }
  if (!ReplaceTarget(file.temp_name, file.place, file.durable)) return false;
  ForgetTemporary(file.temp_name);
  file.temp_name.clear();
  return true;
}

}  // namespace

TextWriter::TextWriter() : buffer_(new char[kBufferSize]) {}

TextWriter::~TextWriter() { Discard(); }

bool TextWriter::Create(const std::string& target) {
  Discard();
  reason_.clear();
  std::string place = FollowLinks(target);
  std::error_code ec;
  auto status = std::filesystem::status(place, ec);
  if (!ec && std::filesystem::exists(status)) {
    if (std::filesystem::is_directory(status)) {
      reason_ = ErrorText(EISDIR);
      return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
      reason_ = "Not a regular file";
      return false;
    }
    if (!Writable(place)) {
      reason_ = ErrorText(LastError());
      return false;
    }
  }
  std::string dir = DirectoryOf(place);
  if (place.size() == dir.size()) {
    reason_ = ErrorText(EISDIR);
    return false;
  }
  RemoveStaleTemporaries(dir);
  handle_ = CreateUnnamed(dir);
  if (handle_ < 0) {
    handle_ = CreateNamedTemp(TempPrefix(place), &temp_name_);
    if (handle_ < 0) {
      reason_ = ErrorText(LastError());
      temp_name_.clear();
      return false;
    }
    RememberTemporary(temp_name_);
  }
  MatchOwnerAndMode(handle_, place);
  target_ = target;
  place_ = std::move(place);
  failed_ = false;
  used_ = 0;
  return true;
}

void TextWriter::WriteFailed() {
  if (!failed_) reason_ = ErrorText(LastError());
  failed_ = true;
}

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < used_ && !failed_) {
    long n = WriteSome(handle_, buffer_.get() + done, used_ - done);
    if (n <= 0) {
      WriteFailed();
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  used_ = 0;
}

void TextWriter::WriteLine(std::string_view line) {
  if (handle_ < 0) return;
  if (used_ + line.size() + 2 > kBufferSize) Flush();
  while (line.size() + 2 > kBufferSize) {  // a line longer than the buffer goes out in pieces
    std::size_t n = std::min(line.size(), kBufferSize);
    std::memcpy(buffer_.get(), line.data(), n);
    used_ = n;
    Flush();
    line.remove_prefix(n);
  }
  std::memcpy(buffer_.get() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void TextWriter::WriteText(std::string_view text) {
  if (handle_ < 0 || text.empty()) return;
  if (used_ + text.size() <= kBufferSize) {
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return;
  }
  Flush();
  std::size_t done = 0;
  while (done < text.size() && !failed_) {
    long n = WriteSome(handle_, text.data() + done, text.size() - done);
    if (n <= 0) {
      WriteFailed();
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
}

char* TextWriter::BeginLine(std::size_t size) {
  if (handle_ < 0) used_ = 0;  // what is written goes nowhere, as with WriteLine
  if (used_ + size + 2 > kBufferSize) Flush();
  return buffer_.get() + used_;
}

void TextWriter::EndLine(const char* end) {
  if (handle_ < 0) return;
  used_ = static_cast<std::size_t>(end - buffer_.get());
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

bool TextWriter::Finish(bool durable, Replacement* done) {
  Flush();
  if (durable && !failed_ && !SyncFile(handle_)) WriteFailed();
  if (failed_) {
    std::string reason = std::move(reason_);
    Discard();
    reason_ = std::move(reason);
    return false;
  }
  // A file without a name stays open: the handle is all there is of it until the commit.
  if (temp_name_.empty()) {
    done->handle = handle_;
  } else {
    CloseHandle(handle_);
    done->handle = -1;
  }
  handle_ = -1;
  done->temp_name = std::move(temp_name_);
  done->target = std::move(target_);
  done->place = std::move(place_);
  done->durable = durable;
  temp_name_.clear();
  target_.clear();
  place_.clear();
  return true;
}

void TextWriter::Discard() {
  if (handle_ >= 0) CloseHandle(handle_);
  handle_ = -1;
  RemoveTemporary(&temp_name_);
  target_.clear();
  place_.clear();
  used_ = 0;
}

void PendingFiles::Add(Replacement replacement) {
  if (replacement.place.empty()) replacement.place = replacement.target;
  for (Replacement& file : files_) {
    if (file.target == replacement.target) {
      Release(file);
      file = std::move(replacement);
      return;
    }
  }
  files_.push_back(std::move(replacement));
}

void PendingFiles::Withdraw(const std::string& target) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].target != target) continue;
    Release(files_[i]);
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

std::vector<std::string> PendingFiles::Targets() const {
  std::vector<std::string> targets;
  for (const Replacement& file : files_) targets.push_back(file.target);
  return targets;
}

std::vector<std::string> PendingFiles::Commit() { return Commit(nullptr); }

std::vector<std::string> PendingFiles::Commit(std::vector<std::string>* reasons) {
  SignalsHeld held;
  const std::size_t n = files_.size();
  std::vector<std::string> why(n);  // empty for a file put in its place
  auto put = [&](std::size_t i) {
    if (!Prepare(files_[i]) || !Rename(files_[i])) why[i] = ErrorText(LastError());
  };
  if (n > 0) {
    // The file added last is the one the others go with.
    put(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (why[n - 1].empty()) {
        put(i);
      } else {
        why[i] = "not written, as " + files_[n - 1].target + " could not be replaced";
      }
    }
  }
  std::vector<std::string> failed;
  if (reasons != nullptr) reasons->clear();
  for (std::size_t i = 0; i < n; ++i) {
    Release(files_[i]);
    if (why[i].empty()) continue;
    failed.push_back(files_[i].target);
    if (reasons != nullptr) reasons->push_back(why[i]);
  }
  files_.clear();
  return failed;
}

void PendingFiles::Discard() {
  for (Replacement& file : files_) Release(file);
  files_.clear();
}

bool ReplaceFile(const std::string& path, std::string_view text, std::string* reason) {
  TextWriter writer;
  if (!writer.Create(path)) {
    *reason = writer.Reason();
    return false;
  }
  writer.WriteText(text);
  Replacement done;
  if (!writer.Finish(/*durable=*/true, &done)) {
    *reason = writer.Reason();
    return false;
  }
  PendingFiles pending;
  pending.Add(std::move(done));
  std::vector<std::string> reasons;
  if (!pending.Commit(&reasons).empty()) {
    *reason = reasons.empty() ? "cannot be replaced" : reasons.front();
    return false;
  }
  return true;
}

void RemoveStaleTemporaries(const std::string& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? std::string(".") : dir, ec);
  if (ec) return;
  std::vector<std::string> stale;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = PathText(it->path().filename());
    long pid = TempOwner(name);
    if (pid > 0 && pid != ProcessId() && ProcessIsGone(pid)) stale.push_back(dir + name);
  }
  for (const std::string& name : stale) RemoveFileNow(name.c_str());
}

void RemoveTemporariesNow() {
  for (TempSlot& slot : temp_slots) {
    if (slot.used) RemoveFileNow(slot.name);
  }
  for (TempSlot& slot : own_files) {
    if (slot.used) RemoveFileNow(slot.name);
  }
  for (TempSlot& slot : own_folders) {
    if (slot.used) RemoveFolderNow(slot.name);
  }
}

void RememberOwnFile(const std::string& name) { Remember(own_files, name); }

void RememberOwnFolder(const std::string& path) { Remember(own_folders, path); }

void ForgetOwnFolder(const std::string& path) {
  Forget(own_folders, path);
  Forget(own_files, path, /*under=*/true);
}

SignalsHeld::SignalsHeld() { HoldSignals(); }

SignalsHeld::~SignalsHeld() { RestoreSignals(); }

std::string LockFileName(const std::string& dir, std::string_view base) {
  return dir + "." + std::string(base) + ".lock";
}

bool HomeLock::Lock(const std::string& path, std::string* reason) {
  return Take(path, true, reason, nullptr);
}

bool HomeLock::TryLock(const std::string& path, std::string* reason, bool* held_by_another) {
  return Take(path, false, reason, held_by_another);
}

// The holder removes the lock file when it lets go, so that a home keeps no file of it. A run that
// waited on a file that is gone by the time it holds the lock has locked nothing that others see:
// it tries again with the file now at the name.
bool HomeLock::Take(const std::string& path, bool wait, std::string* reason,
                    bool* held_by_another) {
  Unlock();
  if (held_by_another != nullptr) *held_by_another = false;
  for (;;) {
    std::string why;
    int handle = OpenLockFile(path, &why);
    bool busy = false;
    if (handle >= 0 && !LockHandle(handle, wait, &why, &busy)) {
      if (held_by_another != nullptr) *held_by_another = busy;
      CloseHandle(handle);
      handle = -1;
    }
    if (handle < 0) {
      if (reason != nullptr) *reason = why;
      return false;
    }
    FileIdentity held;
    FileIdentity named;
    if (IdentityOfHandle(handle, &held) && FileIdentityOf(path, &named) &&
        held.device == named.device && held.inode == named.inode) {
      handle_ = handle;
      path_ = path;
      return true;
    }
    CloseHandle(handle);
  }
}

void HomeLock::Unlock() {
  if (handle_ < 0) return;
  (void)RemoveFileNow(path_.c_str());
  CloseHandle(handle_);  // closing the only descriptor lets the lock go
  handle_ = -1;
}

}  // namespace skelvane
