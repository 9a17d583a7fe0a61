#include "conversion/PartRecord.h"

#include "settings/SettingsFile.h"

namespace skelvane {

namespace {

constexpr std::size_t kNewRecordSize = kReferenceWidth + kTypeWidth + kFormWidth;

// A long record has the wider library in front, so its later columns start further on.
std::size_t LibraryShift(std::string_view record) {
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
  ShortText record = PadRight(reference, kReferenceWidth);
  record += PadRight(type, kTypeWidth);
  record += PadRight(form, static_cast<int>(FormWidth(long_names)));
  return record;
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
  ShortText record = PadRight(library, static_cast<int>(LibraryWidth(long_names)));
  record += new_record;
  return record;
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
  return TrimView(Columns(record, kFormColumn + LibraryShift(record), kLongFormWidth));
}

}  // namespace skelvane
