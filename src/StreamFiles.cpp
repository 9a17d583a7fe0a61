/*
 * Makes and removes a randomly named folder, and copies bytes unchanged between C streams and
 * files in blocks of 64 KiB. The folder's path is the only state kept: while it is empty, the
 * destructor has nothing to remove.
 */
#include "StreamFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "support/AtomicFiles.h"
#include "support/FileSystem.h"

namespace skelvane {

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // With an error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
  ForgetOwnFolder(path_);
}

bool TemporaryFolder::Create(std::string* reason) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    *reason = ec.message();
    return false;
  }
  // A new folder of a name no one else made: creating it fails when it exists.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = base / ("skelvane-" + std::to_string(random()));
    // An existing folder of that name gives false with ec clear, so the loop tries another number;
    // a real error leaves the loop below.
    if (std::filesystem::create_directory(folder, ec)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      // Set before the result of permissions is looked at, so the destructor also removes a folder
      // whose mode could not be set.
      path_ = PathText(folder / "");
      RememberOwnFolder(path_);
      if (!ec) return true;
      *reason = ec.message();
      return false;
    }
    if (ec) break;
  }
  *reason = ec ? ec.message() : "no unused name";
  return false;
}

bool CopyStreamToFile(std::FILE* in, const std::string& path, std::string* reason) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char buffer[1 << 16];
  std::size_t got;
  while (out && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    out.write(buffer, static_cast<std::streamsize>(got));
  }
  if (std::ferror(in)) {
    *reason = std::strerror(errno);
    return false;
  }
  // Closing flushes the last buffered bytes, so a write that fails only then still shows in the
  // test below.
  out.close();
  if (!out) {
    *reason = "cannot write " + path;
    return false;
  }
  return true;
}

bool CopyFileToStream(const std::string& path, std::FILE* out, std::string* reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = "cannot read " + path;
    return false;
  }
  char buffer[1 << 16];
  // The last, short block makes read fail yet still counts: 70000 bytes come as 65536, then 4464
  // through gcount.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    std::fwrite(buffer, 1, static_cast<std::size_t>(in.gcount()), out);
  }
  if (in.bad()) {
    *reason = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace skelvane
