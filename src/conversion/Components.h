// The component pass: the component section of the report into PartsDb, a layout library for
// every package from the library map (asking for the ones it lacks), and the sort that groups the
// components by library.
#pragma once

#include <string_view>

#include "conversion/ReportFormat.h"
#include "support/ShortText.h"

namespace skelvane {

struct ConversionState;
struct SettingsFile;
class TextReader;
class UserServices;

// The columns of a PartRecord, 1-based as the record is laid out.
inline constexpr std::size_t kLibraryColumn = 1, kLibraryWidth = 10;
inline constexpr std::size_t kReferenceColumn = 11, kReferenceWidth = 10;
inline constexpr std::size_t kTypeColumn = 21, kTypeWidth = 30;
inline constexpr std::size_t kFormColumn = 51, kFormWidth = 20;
inline constexpr std::size_t kRecordSize = 70;

// Under the LongNames setting a record keeps a library of up to 64 characters and a form of up
// to 150, in the same order: library, reference, type, form. Such a record is always longer than
// 70 characters, which is how the accessors below tell the two apart.
inline constexpr std::size_t kLongLibraryWidth = 64;
inline constexpr std::size_t kLongFormWidth = 150;
inline constexpr std::size_t kLongRecordSize =
    kLongLibraryWidth + kReferenceWidth + kTypeWidth + kLongFormWidth;

// The widths of a record's library and form columns, as the LongNames setting chooses them.
inline std::size_t LibraryWidth(bool long_names) {
  return long_names ? kLongLibraryWidth : kLibraryWidth;
}
inline std::size_t FormWidth(bool long_names) { return long_names ? kLongFormWidth : kFormWidth; }

// A field of a finished PartRecord (of either layout), trimmed.
std::string_view RecordLibrary(std::string_view record);
std::string_view RecordReference(std::string_view record);
std::string_view RecordType(std::string_view record);
std::string_view RecordForm(std::string_view record);

// The layout a run reads the report in: the ReportLayout setting, or under Auto the one the
// report shows (read from its first line, then rewound).
ReportLayout ChooseLayout(const SettingsFile& settings, TextReader& report);

// Reads the component section into PartsDb and rewinds the report. Logs "No Parts found." and
// returns false when there is no component.
bool LoadComponents(ConversionState& state, UserServices& services);
// Puts the library of its package in front of every record. Returns false when the user stopped
// the run at a prompt.
[[nodiscard]] bool ResolveLibraries(ConversionState& state, UserServices& services);
void SortComponents(ConversionState& state, UserServices& services);

}  // namespace skelvane
