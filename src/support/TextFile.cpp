#include "support/TextFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "support/FileNames.h"

namespace skelvane {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// The reader's buffer has this many bytes more, so that a search may look at 16 bytes at a time
// up to the end of what was read.
constexpr std::size_t kReadAhead = 16;

// The position of the first LF or CR in data[from, to), or to when there is none. Reads up to
// 15 bytes past to.
std::size_t FindLineEnd(const char* data, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (std::size_t i = from; i < to; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    if (ends != 0) return std::min(to, i + static_cast<std::size_t>(std::countr_zero(ends)));
  }
  return to;
#else
  const void* lf = std::memchr(data + from, '\n', to - from);
  std::size_t end =
      lf == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
  const void* cr = std::memchr(data + from, '\r', end - from);
  return cr == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
#endif
}

// The few system calls, under their POSIX names.
#ifdef _WIN32
int OpenForReading(const std::string& path) {
  if (!IsRegularFile(path)) return -1;
  return _open(path.c_str(), _O_RDONLY | _O_BINARY);
}
long ReadSome(int fd, char* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size));
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
void CloseHandle(int fd) { _close(fd); }
bool SeekStart(int fd) { return _lseek(fd, 0, SEEK_SET) == 0; }
bool SyncFile(int fd) { return _commit(fd) == 0; }
int CreateTemp(std::string* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = *name + "XXXXXX";
    if (_mktemp_s(candidate.data(), candidate.size() + 1) != 0) return -1;
    int fd =
        _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}
void MatchMode(int, const std::string&) {}
bool Writable(const std::string& path) { return _access(path.c_str(), 2) == 0; }
int CreateUnnamed(const std::string&) { return -1; }
bool LinkUnnamed(int, const std::string&) { return false; }
int ProcessId() { return _getpid(); }
#else
int OpenForReading(const std::string& path) {
  // Non-blocking, so that a FIFO or a device never stalls the open; fstat then turns away
  // everything but a regular file.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
long ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}
long WriteSome(int fd, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = write(fd, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}
void CloseHandle(int fd) { close(fd); }
bool SeekStart(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }
bool SyncFile(int fd) { return fsync(fd) == 0; }
int CreateTemp(std::string* name) {
  std::string pattern = *name + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  *name = pattern;
  return fd;
}
// mkstemp creates the file for its owner alone; give it the target's mode when the target
// exists, and the mode a newly created file would get otherwise.
void MatchMode(int fd, const std::string& target) {
  struct stat st;
  mode_t mode;
  if (stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
}
bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }
int ProcessId() { return static_cast<int>(getpid()); }

#if defined(__linux__) && defined(O_TMPFILE)
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file in dir that has no name, so that nothing is left behind when the process dies before
// the commit. Returns -1 where that cannot be had: an old kernel (EISDIR, EINVAL), a file system
// without it (EOPNOTSUPP), or no /proc through which the commit could name the file. The caller
// then falls back on a named temporary file, which meets any other error again.
int CreateUnnamed(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (access(ProcName(fd).c_str(), F_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file fd the name name; fails with EEXIST when that name is taken.
bool LinkUnnamed(int fd, const std::string& name) {
  return linkat(AT_FDCWD, ProcName(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
#else
int CreateUnnamed(const std::string&) { return -1; }
bool LinkUnnamed(int, const std::string&) {
  errno = ENOSYS;
  return false;
}
#endif
#endif

// The prefix of every temporary name: ".NAME.tmp-" beside the target NAME.
std::string TempPrefix(const std::string& target) {
  std::string dir = DirectoryOf(target);
  return dir + "." + target.substr(dir.size()) + ".tmp-";
}

// Renames from over target. A file that was not synced to the disk is swapped with the target
// and the old file then removed: the file system would otherwise write the new file out before a
// rename over an existing file returns, which costs as much as writing a big script, for a file
// that can always be made again.
bool ReplaceTarget(const std::string& from, const std::string& target, bool durable) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  if (!durable &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    // What was swapped out cannot be removed (it may have become a directory): swap it back.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
      return false;
    }
  }
#else
  (void)durable;
#endif
  std::error_code ec;
  std::filesystem::rename(from, target, ec);
  return !ec;
}

// Names the unnamed file of a replacement beside its target and renames it over the target. When
// there is no target yet, the file takes the target's name in one step.
bool CommitUnnamed(const Replacement& file) {
  if (LinkUnnamed(file.handle, file.target)) return true;
  if (errno != EEXIST) return false;
  // Six characters of a sequence seeded by the process and the clock, as mkstemp picks them.
  thread_local std::uint64_t state =
      static_cast<std::uint64_t>(ProcessId()) * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string prefix = TempPrefix(file.target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kChars[(state >> (16 + 5 * i)) % (sizeof kChars - 1)];
    if (!LinkUnnamed(file.handle, name)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (ReplaceTarget(name, file.target, file.durable)) return true;
    std::remove(name.c_str());
    return false;
  }
  return false;
}

// Lets go of a replacement that will not be committed.
void Release(Replacement& file) {
  if (file.handle >= 0) CloseHandle(file.handle);
  if (!file.temp_name.empty()) std::remove(file.temp_name.c_str());
  file.handle = -1;
  file.temp_name.clear();
}

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = UpCaseChar(c);
  return upper;
}

}  // namespace

TextReader::TextReader() : buffer_(new char[kBufferSize + kReadAhead]()) {}

TextReader::~TextReader() { Close(); }

bool TextReader::Open(const std::string& path) {
  Close();
  handle_ = OpenForReading(path);
  return handle_ >= 0;
}

void TextReader::Close() {
  if (handle_ >= 0) CloseHandle(handle_);
  handle_ = -1;
  pos_ = end_ = 0;
  skip_lf_ = false;
  read_failed_ = false;
}

void TextReader::Rewind() {
  if (handle_ < 0) return;
  pos_ = end_ = 0;
  skip_lf_ = false;
  if (!SeekStart(handle_)) {
    CloseHandle(handle_);
    handle_ = -1;
  }
}

bool TextReader::ReadMore() {
  if (handle_ < 0) return false;
  std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  long n = ReadSome(handle_, buffer_.get() + end_, kBufferSize - end_);
  if (n < 0) read_failed_ = true;
  if (n <= 0) return false;
  end_ += static_cast<std::size_t>(n);
  return true;
}

void TextReader::PassLineEnd(std::size_t end) {
  pos_ = end + 1;
  if (buffer_[end] != '\r') return;
  if (pos_ == end_) {
    skip_lf_ = true;  // the LF that may follow is not read yet
  } else if (buffer_[pos_] == '\n') {
    ++pos_;
  }
}

void TextReader::SkipRestOfLine() {
  pos_ = end_;  // nothing up to end_ ends the line
  while (ReadMore()) {
    std::size_t end = FindLineEnd(buffer_.get(), 0, end_);
    if (end < end_) {
      PassLineEnd(end);
      return;
    }
    pos_ = end_;
  }
}

bool TextReader::ReadLine(std::string_view* line) {
  *line = {};
  if (skip_lf_) {
    skip_lf_ = false;
    if (pos_ == end_) ReadMore();
    if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
  }
  std::size_t searched = pos_;  // no line end before this
  for (;;) {
    std::size_t end = FindLineEnd(buffer_.get(), searched, end_);
    if (end < end_) {
      *line = std::string_view(buffer_.get() + pos_, std::min(end - pos_, kMaxTextLength));
      PassLineEnd(end);
      return true;
    }
    if (end_ - pos_ > kMaxTextLength) {
      // Longer than any line is kept: keep the first 255 bytes, skip the rest.
      long_line_ = std::string_view(buffer_.get() + pos_, kMaxTextLength);
      SkipRestOfLine();
      *line = long_line_.view();
      return true;
    }
    searched = end_ - pos_;  // where the bytes not searched will be after ReadMore
    if (!ReadMore()) {
      if (pos_ == end_) return false;
      *line = std::string_view(buffer_.get() + pos_, end_ - pos_);  // the last line has no end
      pos_ = end_;
      return true;
    }
  }
}

namespace {

// Makes room for more bytes behind the block's lines, and its padding behind them.
void Reserve(LineBlock* block, std::size_t more) {
  std::size_t needed = block->size + more + kReadAhead;
  if (block->capacity >= needed) return;
  std::size_t capacity = std::max(needed, 2 * block->capacity);
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (block->size > 0) std::memcpy(bytes.get(), block->bytes.get(), block->size);
  block->bytes = std::move(bytes);
  block->capacity = capacity;
}

void Append(LineBlock* block, std::string_view bytes) {
  Reserve(block, bytes.size());
  std::memcpy(block->bytes.get() + block->size, bytes.data(), bytes.size());
  block->size += bytes.size();
}

// Clears the padding behind the lines, which a search looks at but never counts.
void ClearPadding(LineBlock* block) {
  std::memset(block->bytes.get() + block->size, 0, kReadAhead);
}

}  // namespace

bool TextReader::ReadLines(LineBlock* block, std::size_t size) {
  block->size = 0;
  if (skip_lf_) {
    skip_lf_ = false;
    if (pos_ == end_) ReadMore();
    if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
  }
  std::size_t line_start = 0;  // where the line that has not ended yet begins in the block
  for (bool first = true;; first = false) {
    // The bytes buffered first, then reads straight into the block; the last of them are no
    // longer than the buffer, so that what follows a cut always fits back into it.
    std::size_t from = block->size;
    if (first && pos_ < end_) {
      Append(block, std::string_view(buffer_.get() + pos_, end_ - pos_));
    } else {
      if (handle_ < 0) return block->size > 0;
      // One large read for most of what is missing, then reads of the buffer's size.
      std::size_t want =
          block->size + 2 * kBufferSize < size ? size - block->size - kBufferSize : kBufferSize;
      Reserve(block, want);
      long n = ReadSome(handle_, block->bytes.get() + block->size, want);
      if (n <= 0) {
        pos_ = end_ = 0;
        ClearPadding(block);
        return block->size > 0;
      }
      block->size += static_cast<std::size_t>(n);
    }
    ClearPadding(block);
    pos_ = end_ = 0;
    char* bytes = block->bytes.get();
    if (from - line_start > kMaxTextLength) {
      // The line is longer than any line is kept: the rest of it up to its end is left out.
      std::size_t end = FindLineEnd(bytes, from, block->size);
      std::memmove(bytes + from, bytes + end, block->size - end);
      block->size -= end - from;
      if (block->size == from) continue;
    }
    for (std::size_t i = block->size; i > from; --i) {
      if (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') {
        line_start = i;
        break;
      }
    }
    if (block->size < size) continue;
    // The first place at or after size where a line begins: after an LF, or after a CR and the
    // LF that may follow it, once the byte after the CR has been read. (From one byte back: a
    // CR that ended the last read may be followed by an LF now.)
    for (std::size_t i = std::max(from == 0 ? 0 : from - 1, size == 0 ? 0 : size - 1);
         i < block->size; ++i) {
      std::size_t cut = i + 1;
      if (bytes[i] == '\r') {
        if (cut == block->size) break;
        if (bytes[cut] == '\n') ++cut;
      } else if (bytes[i] != '\n') {
        continue;
      }
      // What follows the cut came with the last read, so it fits back into the buffer.
      end_ = block->size - cut;
      std::memcpy(buffer_.get(), bytes + cut, end_);
      block->size = cut;
      return true;
    }
  }
}

bool NextLine(const LineBlock& block, std::size_t end, std::size_t* pos, std::string_view* line) {
  if (*pos >= end) return false;
  const char* bytes = block.data();
  std::size_t stop = FindLineEnd(bytes, *pos, end);
  *line = std::string_view(bytes + *pos, std::min(stop - *pos, kMaxTextLength));
  if (stop == end) {
    *pos = end;  // the last line of the file, without an end
  } else {
    *pos = stop + 1;
    if (bytes[stop] == '\r' && *pos < end && bytes[*pos] == '\n') ++*pos;
  }
  return true;
}

std::size_t CutAfterLine(const LineBlock& block, std::size_t from) {
  if (from >= block.size) return block.size;
  const char* bytes = block.data();
  std::size_t stop = FindLineEnd(bytes, from, block.size);
  if (stop == block.size) return block.size;
  std::size_t cut = stop + 1;
  if (bytes[stop] == '\r' && cut < block.size && bytes[cut] == '\n') ++cut;
  return cut;
}

bool TextReader::ReadLine(ShortText* line) {
  std::string_view view;
  bool more = ReadLine(&view);
  line->Assign(view);
  return more;
}

TextWriter::TextWriter() : buffer_(new char[kBufferSize]) {}

TextWriter::~TextWriter() { Discard(); }

bool TextWriter::Create(const std::string& target) {
  Discard();
  std::error_code ec;
  auto status = std::filesystem::status(target, ec);
  if (!ec && std::filesystem::exists(status)) {
    if (!std::filesystem::is_regular_file(status) || !Writable(target)) return false;
  }
  std::string dir = DirectoryOf(target);
  if (target.size() == dir.size()) return false;
  handle_ = CreateUnnamed(dir);
  if (handle_ < 0) {
    temp_name_ = TempPrefix(target);
    handle_ = CreateTemp(&temp_name_);
    if (handle_ < 0) {
      temp_name_.clear();
      return false;
    }
  }
  MatchMode(handle_, target);
  target_ = target;
  failed_ = false;
  used_ = 0;
  return true;
}

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < used_ && !failed_) {
    long n = WriteSome(handle_, buffer_.get() + done, used_ - done);
    if (n <= 0) {
      failed_ = true;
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
      failed_ = true;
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
  if (durable && !failed_ && !SyncFile(handle_)) failed_ = true;
  if (failed_) {
    Discard();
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
  done->durable = durable;
  temp_name_.clear();
  target_.clear();
  return true;
}

void TextWriter::Discard() {
  if (handle_ >= 0) CloseHandle(handle_);
  handle_ = -1;
  if (!temp_name_.empty()) std::remove(temp_name_.c_str());
  temp_name_.clear();
  target_.clear();
  used_ = 0;
}

void PendingFiles::Add(Replacement replacement) {
  // A later version of the same target supersedes the earlier one.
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

std::vector<std::string> PendingFiles::Commit() {
  std::vector<std::string> failed;
  for (Replacement& file : files_) {
    bool done;
    if (file.handle >= 0) {
      done = CommitUnnamed(file);
    } else {
      done = ReplaceTarget(file.temp_name, file.target, file.durable);
      if (!done) std::remove(file.temp_name.c_str());
    }
    if (!done) failed.push_back(file.target);
    if (file.handle >= 0) CloseHandle(file.handle);
  }
  files_.clear();
  return failed;
}

void PendingFiles::Discard() {
  for (Replacement& file : files_) Release(file);
  files_.clear();
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

std::string ExecutablePath() {
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(sizeof buffer));
  if (n == 0 || n >= sizeof buffer) return {};
  return std::string(buffer, n);
#else
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return path.string();
#endif
}

std::string FindCompanionFile(const std::string& dir, std::string_view name) {
  std::string exact = dir + std::string(name);
  if (FileExists(exact)) return exact;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? std::string(".") : dir, ec);
  if (ec) return exact;
  std::string wanted = UpperName(name);
  std::string best;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string candidate = it->path().filename().string();
    if (UpperName(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
  }
  return best.empty() ? exact : dir + best;
}

}  // namespace skelvane
