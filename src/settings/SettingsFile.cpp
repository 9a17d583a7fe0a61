#include "settings/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "settings/IniReader.h"
#include "support/TextFile.h"

namespace skelvane {

namespace {

// NextLine may look at up to 15 bytes past the end of the lines.
constexpr std::size_t kPadding = 16;
constexpr std::size_t kFirstCapacity = std::size_t{1} << 16;

enum class FileRead { kRead, kMissing, kFailed };

std::string ReasonFor(int error) {
  if (error == 0) return "cannot be read";
  return std::generic_category().message(error);
}

// Makes room in *block for at least one more byte behind its lines, and the padding behind that.
void Grow(LineBlock* block) {
  if (block->size + 1 + kPadding <= block->capacity) return;
  std::size_t capacity = block->capacity == 0 ? kFirstCapacity : 2 * block->capacity;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (block->size > 0) std::memcpy(bytes.get(), block->bytes.get(), block->size);
  block->bytes = std::move(bytes);
  block->capacity = capacity;
}

// Reads the whole of the regular file at path into *block, followed by cleared padding, so that
// NextLine splits it into lines exactly as TextReader reads them. Tells a file that does not
// exist from one that exists but cannot be opened or read, and gives the reason for the latter.
// This is the only place where the settings file is opened.
FileRead ReadWholeFile(const std::string& path, LineBlock* block, std::string* reason) {
  block->size = 0;
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return FileRead::kMissing;
  if (ec) {
    *reason = ec.message();
    return FileRead::kFailed;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *reason = std::filesystem::is_directory(status)
                  ? std::make_error_code(std::errc::is_a_directory).message()
                  : std::string("not a regular file");
    return FileRead::kFailed;
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    int error = errno;
    if (error == ENOENT) return FileRead::kMissing;  // removed since it was looked at
    *reason = ReasonFor(error);
    return FileRead::kFailed;
  }
  for (;;) {
    Grow(block);
    std::size_t room = block->capacity - kPadding - block->size;
    errno = 0;
    std::size_t n = std::fread(block->bytes.get() + block->size, 1, room, file);
    block->size += n;
    if (n == room) continue;
    if (std::ferror(file)) {
      *reason = ReasonFor(errno);
      std::fclose(file);
      block->size = 0;
      return FileRead::kFailed;
    }
    break;  // the end of the file
  }
  std::fclose(file);
  Grow(block);
  std::memset(block->bytes.get() + block->size, 0, kPadding);
  return FileRead::kRead;
}

// Builds the index in one pass over the lines. Each key line goes into the whole file's keys and,
// while it stands in the first section of its name, into that section's keys; a key keeps the
// value of its first line. So a look-up costs one hash of the section and one of the key, and the
// file is read once however many keys are looked up.
void IndexLines(const LineBlock& block, SettingsFile* settings) {
  SettingKeys* section = nullptr;  // the keys of the section being read, when it is the first
  ShortText key;
  ShortText value;
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(block, block.size, &pos, &line)) {
    if (IsSectionHeader(line)) {
      auto [it, first] = settings->sections.try_emplace(SectionName(line).str());
      section = first ? &it->second : nullptr;
      continue;
    }
    if (!SplitKeyValue(line, &key, &value)) continue;
    if (!settings->whole_file.contains(key.view())) {
      settings->whole_file.emplace(key.str(), value.str());
    }
    if (section != nullptr && !section->contains(key.view())) {
      section->emplace(key.str(), value.str());
    }
  }
}

}  // namespace

bool LoadSettings(const std::string& path, SettingsFile* settings, std::string* reason) {
  *settings = SettingsFile();
  reason->clear();
  LineBlock block;
  switch (ReadWholeFile(path, &block, reason)) {
    case FileRead::kMissing:
      return true;
    case FileRead::kFailed:
      return false;
    case FileRead::kRead:
      break;
  }
  IndexLines(block, settings);
  return true;
}

ShortText ReadSetting(const SettingsFile& settings, std::string_view section,
                      std::string_view key) {
  if (key.empty()) return {};
  ShortText wanted_section = UpperCase(TrimView(section));
  ShortText wanted_key = UpperCase(TrimView(key));
  const SettingKeys* keys = &settings.whole_file;
  if (!wanted_section.empty()) {
    auto found = settings.sections.find(wanted_section.view());
    if (found == settings.sections.end()) return {};
    keys = &found->second;
  }
  auto found = keys->find(wanted_key.view());
  if (found == keys->end()) return {};
  return ShortText(found->second);
}

}  // namespace skelvane
