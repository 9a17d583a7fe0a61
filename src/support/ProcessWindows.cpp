// The process on Windows: its id and whether another's is gone, the console's control events in
// place of the POSIX signals (a commit in progress is finished, the temporaries removed), the
// program's place and environment as the system gives them, and the standard streams.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <mutex>
#include <string>

#include "support/AtomicFiles.h"
#include "support/FileHandles.h"
#include "support/FileSystem.h"
#include "support/SystemCallsWindows.h"

namespace skelvane {

namespace {

// Commits hold this; a console event that would end the process waits for it, so that the
// process never ends between two renames.
std::recursive_mutex& CommitMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// What the console's default handler would do, after the temporaries are gone. The commit
// in progress, if any, is finished first; the lock is never let go, as the process ends here.
BOOL WINAPI EndByConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  CommitMutex().lock();
  RemoveTemporariesNow();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessIsGone(long pid) {
  if (pid <= 0) return false;
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // A process that has ended but whose handle someone still holds is gone too.
  bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down end the process as a
// stop at a prompt does; the exit status is the one Windows gives a process ended by Ctrl+C.
// A process started with Ctrl+C ignored keeps ignoring it.
void EndRunsBySignal() { SetConsoleCtrlHandler(EndByConsoleEvent, TRUE); }

void HoldSignals() { CommitMutex().lock(); }
void RestoreSignals() { CommitMutex().unlock(); }

// The path as the system gives it; empty when it is too long or code page 1252 cannot spell it,
// so that the program's place is never guessed.
std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string path;
  if (!Narrow(buffer, &path)) return {};
  return path;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NarrowReplacing(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string EnvironmentText(const char* name) {
  std::wstring wide_name;
  std::string value;
  if (!Wide(name, &wide_name)) return {};
  const wchar_t* wide_value = _wgetenv(wide_name.c_str());
  if (wide_value == nullptr || !Narrow(wide_value, &value)) return {};
  return value;
}

// A console; the null device is a character device too, but has no console mode.
bool StandardOutputIsTerminal() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR &&
         GetConsoleMode(out, &mode);
}

// Besides the standard handles: all three in binary mode, so that bytes pass unchanged (a line
// feed stays one byte, as the progress log is described).
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) < 0) {
      int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        _dup2(opened, fd);
        _close(opened);
      }
    }
    _setmode(fd, _O_BINARY);
  }
}

}  // namespace skelvane
