// A whole conversion run in a fresh directory that holds the report, the settings file and the
// two databases, with helpers that lay out report and database lines in their columns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "TestSupport.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionState.h"
#include "conversion/HomeFiles.h"

namespace skelvane::testing {

// text followed by blanks up to width; never cut, so that a test can overfill a column on purpose.
inline std::string Pad(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

// A component line: type in columns 1-30, reference in 31-40, form from 41 on.
inline std::string ComponentLine(std::string_view type, std::string_view reference,
                                 std::string_view form) {
  return Pad(type, 30) + Pad(reference, 10) + std::string(form);
}

// A pin line as the schematic program indents it: eight blanks, then the reference in columns
// 1-16, the pin number in 17-24 and the pin name from 25 on.
inline std::string PinLine(std::string_view reference, std::string_view number,
                           std::string_view name) {
  return "        " + Pad(reference, 16) + Pad(number, 8) + std::string(name);
}

// A library map line: form in columns 1-20, library after it.
inline std::string MapLine(std::string_view form, std::string_view library) {
  return Pad(form, 20) + std::string(library);
}

// A pin definitions line: key in columns 1-40, pin name in 41-56, number after it.
inline std::string PinDefinitionLine(std::string_view key, std::string_view pin_name,
                                     std::string_view number) {
  return Pad(key, 40) + Pad(pin_name, 16) + std::string(number);
}

// A report as the schematic program writes it: a title, the component section, a blank line and
// the wire section with its column titles.
inline std::string Report(const std::vector<std::string>& components,
                          const std::vector<std::string>& wires) {
  std::vector<std::string> lines = {"Wire List", "", "<<< Component List >>>"};
  lines.insert(lines.end(), components.begin(), components.end());
  lines.insert(lines.end(), {"", "<<< Wire List >>>", "",
                             "  NODE  REFERENCE    PIN #   PIN NAME           PIN TYPE", ""});
  lines.insert(lines.end(), wires.begin(), wires.end());
  return CrLf(lines);
}

// The wide layout's column titles after the wire marker.
inline const std::string kWideTitle =
    "  NODE  REFERENCE  PIN #   PIN NAME       PIN TYPE    PART VALUE";

// LF ends each line, as the wide reports are stored.
inline std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A report as the wide layout's program writes it: a title, the component section, a blank line
// and the wire section with the wide column titles.
inline std::string WideReport(const std::vector<std::string>& components,
                              const std::vector<std::string>& wires) {
  std::vector<std::string> lines = {"Wire List", "", "<<< Component List >>>"};
  lines.insert(lines.end(), components.begin(), components.end());
  lines.insert(lines.end(), {"", "<<< Wire List >>>", "", kWideTitle, ""});
  lines.insert(lines.end(), wires.begin(), wires.end());
  return LfLines(lines);
}

// A wide component line: the value padded to 32, the designator padded to 15, the package.
inline std::string WideComponentLine(std::string_view value, std::string_view designator,
                                     std::string_view package) {
  return Pad(value, 32) + Pad(designator, 15) + std::string(package);
}

// A wide pin line: 8 blanks, the designator padded to 11, the pin number padded to 8, the pin
// name padded to 15, the pin type.
inline std::string WidePinLine(std::string_view designator, std::string_view number,
                               std::string_view name) {
  return "        " + Pad(designator, 11) + Pad(number, 8) + Pad(name, 15) + "PASSIVE";
}

// A run of the conversion on tmp/board.net with the companion files in tmp. The state is set up
// once, as the main window does, so that consecutive runs share it.
class ConversionFixture : public ::testing::Test {
 protected:
  ConversionFixture() { InitConversionStateFor(state, tmp.File("skelvane"), ""); }

  // Writes SKELVANE.INI: a [Settings] section with DestPath set to tmp, then the given lines.
  void WriteSettings(const std::vector<std::string>& lines) {
    WriteFile(tmp.File("SKELVANE.INI"),
              CrLf({"[Settings]", "DestPath=" + tmp.Path()}) + CrLf(lines));
  }
  void WriteReport(std::string_view text) { WriteFile(tmp.File("board.net"), text); }
  void WriteLibraryMap(const std::vector<std::string>& lines) {
    WriteFile(tmp.File("SKELVANE.ldf"), CrLf(lines));
  }
  void WritePinDefinitions(const std::vector<std::string>& lines) {
    WriteFile(tmp.File("SKELVANE.pdf"), CrLf(lines));
  }

  // Converts the report with fresh services that give these answers, in order.
  RunResult Convert(const std::vector<std::string>& answers = {}) {
    services = FakeServices(answers);
    state.InputFileName = tmp.File("board.net");
    return RunConversion(state, services);
  }

  std::string ScriptName() const { return tmp.File("BOARD.SCR"); }
  std::string Script() const { return ReadFile(ScriptName()); }
  std::string LibraryMap() const { return ReadFile(tmp.File("SKELVANE.ldf")); }
  std::string PinDefinitions() const { return ReadFile(tmp.File("SKELVANE.pdf")); }

  // The log of a run that found components and wrote everything, with extra lines (messages of
  // the passes) just before "Done.".
  std::vector<std::string> DoneLog(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> lines = {"Output File Name : " + ScriptName(), "Loading components ",
                                      "Sorting Components ", "Processing nodes "};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("Done.");
    return lines;
  }

  // The names in tmp, sorted; a temporary file left behind shows up here.
  std::vector<std::string> Listing() const { return ListDirectory(tmp.Path()); }

  static std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The records of PartsDb, in order.
  std::vector<std::string> Parts() const {
    std::vector<std::string> records;
    for (std::int32_t i = 0; i < state.PartsDb.Count(); ++i) {
      records.push_back(state.PartsDb.Get(i).str());
    }
    return records;
  }

  TempDir tmp;
  ConversionState state;
  FakeServices services;
};

}  // namespace skelvane::testing
