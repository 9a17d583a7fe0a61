/*
 * Answers questions about paths: whether a file exists, which spelling a folder holds, where a
 * link leads, whether two names are one file. The logic here is shared by the platforms;
 * identities and the write check come from functions that the platform files implement. The file
 * system library is called with an error_code, so a failing lookup becomes false or a fallback
 * path instead of an exception.
 */
#include "support/FileSystem.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "support/FileHandles.h"
#include "support/FileNames.h"
#include "support/ShortText.h"

namespace skelvane {

namespace {

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = UpCaseChar(c);
  return upper;
}

}  // namespace

std::string ErrorText(int error) { return std::generic_category().message(error); }

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool IsStandardOutput(const std::string& path) {
  FileIdentity out;
  FileIdentity named;
  // Size and times are left out, because they change as output is written. A closed descriptor 1
  // has no identity and gives false.
  return IdentityOfHandle(1, &out) && FileIdentityOf(path, &named) &&
         out.device == named.device && out.inode == named.inode;
}

// Where the file system ignores case (Windows), the exact name exists whenever a variant does:
// the folder's own spelling is looked for then too, so that the file keeps its name.
std::string FindCompanionFile(const std::string& dir, std::string_view name) {
  std::string exact = dir + std::string(name);
  bool exists = FileExists(exact);
  if (exists && !NamesIgnoreCase()) return exact;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? std::string(".") : dir, ec);
  if (ec) return exact;
  std::string wanted = UpperName(name);
  std::string best;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string candidate = PathText(it->path().filename());
    if (candidate == name) return exact;
    // Folders list their entries in no fixed order, so the smallest spelling is kept: for
    // "board.net", "BOARD.net" wins over "Board.net" because 'O' sorts before 'o'.
    if (UpperName(candidate) == wanted && (best.empty() || candidate < best)) best = candidate;
  }
  return best.empty() ? exact : dir + best;
}

std::string FollowLinks(const std::string& path) {
  // As many links as the system itself follows before it gives up with ELOOP.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link is still followed; the missing
    // name it leads to is no link and is returned.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) return current;
    std::filesystem::path to = std::filesystem::read_symlink(current, ec);
    if (ec) return current;
    // A relative link counts from the folder that holds it: "a/l" pointing to "b" gives "a/b".
    current = to.is_absolute() ? PathText(to) : DirectoryOf(current) + PathText(to);
  }
  return path;
}

bool CanMakeDirectory(const std::string& dir, std::string* reason) {
  std::error_code ec;
  std::filesystem::path above = std::filesystem::path(dir);
  if (!above.has_filename()) above = above.parent_path();  // "a/b/" names a/b
  // Climbs to the nearest path that exists. For "x/y" with neither there, it passes "x" and ends
  // at the empty path, read below as the current folder. The root is its own parent, so without
  // the break a root that cannot be found would loop forever.
  while (!above.empty() && !std::filesystem::exists(above, ec)) {
    std::filesystem::path parent = above.parent_path();
    if (parent == above) break;
    above = parent;
  }
  std::string existing = above.empty() ? std::string(".") : above.string();
  if (!std::filesystem::is_directory(existing, ec)) {
    *reason = ErrorText(ENOTDIR);
    return false;
  }
  if (!Writable(existing)) {
    *reason = ErrorText(LastError());
    return false;
  }
  return true;
}

bool FilePlaceOf(const std::string& path, FilePlace* place) {
  FileIdentity identity;
  *place = FilePlace();
  if (FileIdentityOf(path, &identity)) {
    place->device = identity.device;
    place->inode = identity.inode;
    return true;
  }
  // A dangling link is written where it leads, so that is where the file would be.
  std::string target = FollowLinks(path);
  std::string dir = DirectoryOf(target);
  if (!FileIdentityOf(dir.empty() ? std::string(".") : dir, &identity)) return false;
  place->device = identity.device;
  place->inode = identity.inode;
  // dir is the front of target, so the rest is the bare name: "out/new.scr" gives the identity of
  // "out/" and the name "new.scr".
  place->name = target.substr(dir.size());
  return true;
}

bool StandardOutputPlace(FilePlace* place) {
  FileIdentity identity;
  *place = FilePlace();
  if (!IdentityOfHandle(1, &identity)) return false;
  place->device = identity.device;
  place->inode = identity.inode;
  return true;
}

}  // namespace skelvane
