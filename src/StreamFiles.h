// The report read from standard input and the script written to standard output ("-" for
// either): both pass through a private temporary folder, since a run reads its report more
// than once and checks the script it wrote on disk.
#pragma once

#include <cstdio>
#include <string>

namespace skelvane {

// A folder of this process's own (mode 0700) in the system's temporary folder, removed with
// everything in it when this goes. A signal that ends the process (EndRunsBySignal) removes it
// too, with the files in it that are remembered as the process's own (RememberOwnFile).
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Returns false with *reason set when no folder could be made.
  [[nodiscard]] bool Create(std::string* reason);
  // The folder, ending with a separator; empty until Create succeeds.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Copies all of in into a new file at path. Returns false with *reason set when in cannot be
// read or the file cannot be written.
[[nodiscard]] bool CopyStreamToFile(std::FILE* in, const std::string& path, std::string* reason);

// Copies the file at path to out. Returns false with *reason set when the file cannot be read;
// a failed write to out shows in ferror(out).
[[nodiscard]] bool CopyFileToStream(const std::string& path, std::FILE* out, std::string* reason);

}  // namespace skelvane
