// The part record: what the component pass keeps of each part of the report, one fixed-width
// text per part in PartsDb. A new record is reference, type, form; the library pass puts the
// layout library in front, and from then on the record is library, reference, type, form. The
// widths are defined here only, and the LongNames setting chooses the wider library and form.
// Everything that writes a record or reads or compares one of its fields goes through here.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

struct SettingsFile;

// The columns of a record, 1-based as the record is laid out.
inline constexpr std::size_t kLibraryColumn = 1, kLibraryWidth = 10;
inline constexpr std::size_t kReferenceColumn = 11, kReferenceWidth = 10;
inline constexpr std::size_t kTypeColumn = 21, kTypeWidth = 30;
inline constexpr std::size_t kFormColumn = 51, kFormWidth = 20;
inline constexpr std::size_t kRecordSize = 70;

// Under the LongNames setting a record keeps a library of up to 64 characters and a form of up
// to 150, in the same order: library, reference, type, form. Such a record is always longer than
// 70 characters (a new one longer than 60), which is how the accessors below tell the two apart.
inline constexpr std::size_t kLongLibraryWidth = 64;
inline constexpr std::size_t kLongFormWidth = 150;
inline constexpr std::size_t kLongRecordSize =
    kLongLibraryWidth + kReferenceWidth + kTypeWidth + kLongFormWidth;

// The widths of a record's library and form columns, as the LongNames setting chooses them.
inline std::size_t LibraryWidth(bool long_names) {
  return long_names ? kLongLibraryWidth : kLibraryWidth;
}
inline std::size_t FormWidth(bool long_names) { return long_names ? kLongFormWidth : kFormWidth; }

// The LongNames setting: "1" or "Yes" (any case, blanks around ignored) turn it on; anything
// else, the empty text included, leaves it off.
bool ParseLongNames(std::string_view setting);
// The LongNames setting of a settings file as it was read: the one way a run, the lint and the
// database editors read it.
bool LongNamesOf(const SettingsFile& settings);

// A new record: each field padded with blanks or cut to its column's width, as they stand (a
// narrow report's columns keep their inner blanks).
ShortText NewPartRecord(std::string_view reference, std::string_view type, std::string_view form,
                        bool long_names);
// A field of a new record (before its library), trimmed. The form as the record keeps it: cut to
// the form's width.
std::string_view NewRecordReference(std::string_view record);
std::string_view NewRecordType(std::string_view record);
std::string_view NewRecordForm(std::string_view record);

// The finished record: the library padded or cut to its width in front of a new record.
ShortText WithLibrary(std::string_view library, std::string_view new_record, bool long_names);

// A record as a finished one: a new record (a run stopped at a library prompt leaves the records
// after it without their library) with blank library columns in front, so that the fields of
// every record stand in the same columns.
ShortText AsFinishedRecord(std::string_view record);

// A field of a finished record (of either width), trimmed.
std::string_view RecordLibrary(std::string_view record);
std::string_view RecordReference(std::string_view record);
std::string_view RecordType(std::string_view record);
std::string_view RecordForm(std::string_view record);

}  // namespace skelvane
