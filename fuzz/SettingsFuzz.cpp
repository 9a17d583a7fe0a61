// The settings reader on the fuzz input as the settings file, checked against a plain restatement
// of its rules: lines end at LF, CR LF or CR and keep 255 bytes; a header starts with "[" and its
// last non-blank character is "]"; a key line holds "="; names and keys compare upper-cased.
// The file read once into an index must answer every look-up as the reader does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "settings/IniReader.h"
#include "settings/SettingsFile.h"
#include "support/ShortText.h"

namespace {

using skelvane::fuzzing::AsText;
using skelvane::fuzzing::Fail;
using skelvane::fuzzing::ScratchDir;
using skelvane::fuzzing::WriteBytes;

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (i == bytes.size() && start == i) break;  // no last line without an end
    lines.emplace_back(bytes.substr(start, std::min<std::size_t>(i - start, 255)));
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::string Upper(std::string_view text) { return skelvane::UpperCase(text).str(); }
std::string Trimmed(std::string_view text) { return std::string(skelvane::TrimView(text)); }

bool IsHeader(const std::string& line) {
  std::string right(skelvane::TrimRightView(line));
  return !line.empty() && line[0] == '[' && right.back() == ']';
}

std::string HeaderName(const std::string& line) {
  return Upper(Trimmed(line.substr(1, line.find(']') - 1)));
}

std::string Expected(const std::vector<std::string>& lines, std::string_view section_arg,
                     std::string_view key_arg) {
  if (key_arg.empty()) return "";
  std::string section = Upper(Trimmed(section_arg));
  std::string key = Upper(Trimmed(key_arg));
  std::size_t i = 0;
  if (!section.empty()) {
    while (i < lines.size() && !(IsHeader(lines[i]) && HeaderName(lines[i]) == section)) ++i;
    if (i == lines.size()) return "";
    ++i;
  }
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsHeader(line)) {
      if (!section.empty()) return "";
      continue;
    }
    std::size_t p = line.find('=');
    if (p != std::string::npos && Upper(Trimmed(line.substr(0, p))) == key) {
      return line.substr(p + 1);
    }
  }
  return "";
}

// Line n of the file, or the empty text.
std::string FirstLine(const std::vector<std::string>& lines, std::size_t n) {
  return n < lines.size() ? lines[n] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = ScratchDir() + "SKELVANE.INI";
  std::string_view bytes = AsText(data, size);
  WriteBytes(file, bytes);
  std::vector<std::string> lines = SplitLines(bytes);
  struct Lookup {
    std::string section, key;
  };
  // The lookups of a run, in the spellings callers use, and one that the input itself names
  // (its first two lines), so that the fuzzer can reach any section and key.
  const Lookup lookups[] = {
      {"Settings", "OutputExt"},
      {"Settings", "DestPath"},
      {" settings ", "posincx"},
      {"Header0", "L0"},
      {"Footer1", "L1"},
      {"", "L0"},
      {"", " "},
      {"[", "="},
      {FirstLine(lines, 0), FirstLine(lines, 1)},
  };
  skelvane::SettingsFile settings;
  std::string reason;
  if (!skelvane::LoadSettings(file, &settings, &reason)) Fail("LoadSettings cannot read the file");
  for (const Lookup& lookup : lookups) {
    skelvane::ShortText value = skelvane::ReadIniString(file, lookup.section, lookup.key);
    if (value.view() != Expected(lines, lookup.section, lookup.key)) {
      Fail("ReadIniString differs from the rules");
    }
    if (skelvane::ReadSetting(settings, lookup.section, lookup.key) != value) {
      Fail("ReadSetting differs from ReadIniString");
    }
  }
  // Every section and key that the first lines name, each against each, so that the index is
  // tried on repeated sections and keys wherever they stand.
  std::vector<std::string> sections = {""};
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < lines.size() && i < 16; ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '[') sections.push_back(line.substr(1, line.find(']') - 1));
    std::size_t p = line.find('=');
    if (p != std::string::npos) keys.push_back(line.substr(0, p));
  }
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      if (skelvane::ReadSetting(settings, section, key) !=
          skelvane::ReadIniString(file, section, key)) {
        Fail("ReadSetting differs from ReadIniString");
      }
    }
  }
  return 0;
}
