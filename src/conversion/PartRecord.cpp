/*
 * Builds the fixed-width part records and reads their fields back by column. NewPartRecord lays
 * out a new record, WithLibrary puts the library in front, and the accessors return views into the
 * caller's record, which must outlive them. No flag marks a record's kind: its size alone tells
 * new from finished and short from long, so the accessors of finished records misread a new one
 * unless it passes through AsFinishedRecord first.
 */
#include "conversion/PartRecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "settings/SettingsFile.h"

namespace skelvane {

namespace {

// These come to 60 and 190 characters, and finished records to 70 and 254, so no two kinds share a
// size.
constexpr std::size_t kNewRecordSize = kReferenceWidth + kTypeWidth + kFormWidth;
constexpr std::size_t kNewLongRecordSize = kReferenceWidth + kTypeWidth + kLongFormWidth;

// A long record has the wider library in front, so its later columns start further on.
std::size_t LibraryShift(std::string_view record) {
  // The shift is 64 - 10 = 54, which moves the reference of a long record from column 11 to column
  // 65.
  return record.size() > kRecordSize ? kLongLibraryWidth - kLibraryWidth : 0;
}

}  // namespace

bool ParseLongNames(std::string_view setting) {
  ShortText value = UpperCase(TrimView(setting));
  return value.view() == "1" || value.view() == "YES";
}

bool LongNamesOf(const SettingsFile& settings) {
  return ParseLongNames(ReadSetting(settings, "Settings", "LongNames"));
}

ShortText NewPartRecord(std::string_view reference, std::string_view type, std::string_view form,
                        bool long_names) {
  // Laid out in place, a record per part of a big board.
  char record[kNewLongRecordSize];
  char* at = record;
  for (auto [field, width] : {std::pair{reference, kReferenceWidth}, std::pair{type, kTypeWidth},
                              std::pair{form, FormWidth(long_names)}}) {
    std::size_t n = std::min(field.size(), width);
    // An empty field may have a null data pointer, which memcpy must not be given even for no
    // bytes.
    if (n > 0) std::memcpy(at, field.data(), n);
    std::memset(at + n, ' ', width - n);
    at += width;
  }
  return ShortText(std::string_view(record, static_cast<std::size_t>(at - record)));
}

std::string_view NewRecordReference(std::string_view record) {
  return TrimView(Columns(record, 1, kReferenceWidth));
}
std::string_view NewRecordType(std::string_view record) {
  return TrimView(Columns(record, kReferenceWidth + 1, kTypeWidth));
}
std::string_view NewRecordForm(std::string_view record) {
  std::size_t width = record.size() > kNewRecordSize ? kLongFormWidth : kFormWidth;
  return TrimView(Columns(record, kReferenceWidth + kTypeWidth + 1, width));
}

ShortText WithLibrary(std::string_view library, std::string_view new_record, bool long_names) {
  char record[kLongLibraryWidth + kNewLongRecordSize];
  // long_names must be the value the new record was made with: a short library before a long
  // record gives 10 + 190 = 200 characters, which LibraryShift would take for a long record.
  std::size_t width = LibraryWidth(long_names);
  std::size_t n = std::min(library.size(), width);
  std::size_t rest = std::min(new_record.size(), kNewLongRecordSize);
  if (n > 0) std::memcpy(record, library.data(), n);
  std::memset(record + n, ' ', width - n);
  if (rest > 0) std::memcpy(record + width, new_record.data(), rest);
  return ShortText(std::string_view(record, width + rest));
}

ShortText AsFinishedRecord(std::string_view record) {
  if (record.size() != kNewRecordSize && record.size() != kNewLongRecordSize) return record;
  return WithLibrary({}, record, record.size() == kNewLongRecordSize);
}

std::string_view RecordLibrary(std::string_view record) {
  return TrimView(Columns(record, kLibraryColumn, kLibraryWidth + LibraryShift(record)));
}
std::string_view RecordReference(std::string_view record) {
  return TrimView(Columns(record, kReferenceColumn + LibraryShift(record), kReferenceWidth));
}
std::string_view RecordType(std::string_view record) {
  return TrimView(Columns(record, kTypeColumn + LibraryShift(record), kTypeWidth));
}
std::string_view RecordForm(std::string_view record) {
  // A short record has just 20 characters left at column 51; asking for the long width relies on
  // Columns stopping at the record's end.
  return TrimView(Columns(record, kFormColumn + LibraryShift(record), kLongFormWidth));
}

}  // namespace skelvane
