// The answers of a resolution sheet as a run takes them, kept compact: one buffer of question keys
// and answers, a small record per answer and a sorted index, so that a sheet of a million rows
// costs a run about its own size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Questions.h"

namespace skelvane {

struct SheetRow;

class SheetAnswerTable {
 public:
  // Makes room for the answers of a sheet of that many bytes, so that the buffer never grows.
  void Reserve(std::int64_t sheet_bytes);
  // Keeps the answer of a row with tag (its line, or its place in a list of rows); a row without
  // an answer is not kept.
  void Add(const SheetRow& row, std::int32_t tag);
  void Add(const SheetRow& row);  // tagged with row.line
  // Makes the table ready for Find. Returns false when two answers are for the same question:
  // *twice is then the tag of the later one (the first such), *first that of the earlier.
  [[nodiscard]] bool Finish(std::int32_t* twice, std::int32_t* first);

  // The answer for a question key (QuestionKey), or -1. Requires: Finish.
  std::int32_t Find(std::string_view key) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  QuestionKind Kind(std::int32_t i) const { return entries_[Index(i)].kind; }
  std::int32_t Tag(std::int32_t i) const { return entries_[Index(i)].tag; }
  std::string_view Key(std::int32_t i) const;
  std::string_view Answer(std::int32_t i) const;

 private:
  struct Entry {
    std::uint32_t key_at;  // in text_, the key and then the answer
    std::uint32_t key_size;
    std::uint32_t answer_size;
    std::int32_t tag;
    QuestionKind kind;
  };
  static std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }
  bool Less(std::int32_t a, std::int32_t b) const;

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<std::int32_t> sorted_;  // the entries in the order of their keys
};

}  // namespace skelvane
