// Folders and links on Windows: a folder made with those above it, a symbolic link or junction
// told from other reparse points, whether others may change a folder's names (its access list),
// and how many names a file has.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdint>
#include <string>

#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/FileSystem.h"
#include "support/SystemCallsWindows.h"

namespace skelvane {

bool MakeDirectory(const std::string& dir, std::string* reason) {
  std::string path = dir;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  // The folders above first, as far as they are missing; a drive ("C:") is never made.
  std::string parent = DirectoryOf(path);
  while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
  bool is_drive = parent.size() == 2 && parent[1] == ':';
  if (!parent.empty() && parent != path && !is_drive &&
      Attributes(parent) == INVALID_FILE_ATTRIBUTES && !MakeDirectory(parent, reason)) {
    return false;
  }
  std::wstring wide;
  if (!Wide(path, &wide)) {
    *reason = ErrorText(errno);
    return false;
  }
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  attributes = GetFileAttributesW(wide.c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  *reason = ErrorText(error == ERROR_ALREADY_EXISTS ? ENOTDIR : SetErrno(error));
  return false;
}

// A symbolic link or a junction; other reparse points (a file kept in the cloud, say) are files.
bool IsSymbolicLink(const std::string& path) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// Others may add, remove or rename names in a folder whose access list lets everyone, every
// signed-in or local user, or guests do so (or that has no access list at all). A folder of the
// user's own profile lets only the user, the system and the administrators in.
bool OthersMayWrite(const std::string& dir) {
  std::wstring wide;
  if (!Wide(dir.empty() ? std::string(".") : dir, &wide)) return false;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &access, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  constexpr ACCESS_MASK kChangesNames = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                        GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
  const WELL_KNOWN_SID_TYPE kOthers[] = {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid,
                                         WinInteractiveSid, WinBuiltinGuestsSid,
                                         WinAnonymousSid};
  bool others = access == nullptr;
  for (DWORD i = 0; !others && i < access->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(access, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
      continue;
    }
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChangesNames) == 0) continue;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    for (WELL_KNOWN_SID_TYPE kind : kOthers) others = others || IsWellKnownSid(sid, kind);
  }
  LocalFree(descriptor);
  return others;
}

std::int64_t HardLinkCount(const std::string& path) {
  HANDLE file = OpenPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  std::int64_t links = GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
  ::CloseHandle(file);
  return links;
}

}  // namespace skelvane
