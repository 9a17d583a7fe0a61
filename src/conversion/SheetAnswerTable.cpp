/*
 * Gathers answers in one string, each key directly followed by its answer, and records their
 * offsets in entries_. Finish then sorts a list of entry numbers by key and looks for equal
 * neighbours, and Find searches that list by halves. So each Add comes before Finish, and Find
 * after it; an entry added later would be missing from sorted_.
 */
#include "conversion/SheetAnswerTable.h"

#include <algorithm>

#include "conversion/SheetFile.h"

namespace skelvane {

void SheetAnswerTable::Reserve(std::int64_t sheet_bytes) {
  // A row's key and answer are never longer than its line, a few separators aside.
  if (sheet_bytes > 0) text_.reserve(static_cast<std::size_t>(sheet_bytes));
}

void SheetAnswerTable::Add(const SheetRow& row) { Add(row, row.line); }

void SheetAnswerTable::Add(const SheetRow& row, std::int32_t tag) {
  if (row.answer.empty()) return;
  std::string key = QuestionKey(row.kind, row.package, row.type, row.pin);
  // text_.size() is taken before the two appends below, so it is where this key will start.
  // Offsets stay right when text_ moves its buffer, as views would not.
  Entry entry{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size()),
              static_cast<std::uint32_t>(row.answer.size()), tag, row.kind};
  text_ += key;
  text_ += row.answer;
  entries_.push_back(entry);
}

std::string_view SheetAnswerTable::Key(std::int32_t i) const {
  const Entry& e = entries_[Index(i)];
  return std::string_view(text_).substr(e.key_at, e.key_size);
}

std::string_view SheetAnswerTable::Answer(std::int32_t i) const {
  const Entry& e = entries_[Index(i)];
  return std::string_view(text_).substr(e.key_at + e.key_size, e.answer_size);
}

bool SheetAnswerTable::Less(std::int32_t a, std::int32_t b) const {
  std::string_view ka = Key(a);
  std::string_view kb = Key(b);
  // std::sort does not keep the order of equal elements, so the entry number decides between equal
  // keys; Finish needs the earlier entry first.
  return ka != kb ? ka < kb : a < b;
}

bool SheetAnswerTable::Finish(std::int32_t* twice, std::int32_t* first) {
  sorted_.resize(entries_.size());
  for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<std::int32_t>(i);
  std::sort(sorted_.begin(), sorted_.end(),
            [this](std::int32_t a, std::int32_t b) { return Less(a, b); });
  // Equal keys lie side by side, in the order added.
  bool unique = true;
  for (std::size_t i = 1; i < sorted_.size(); ++i) {
    if (Key(sorted_[i]) != Key(sorted_[i - 1])) continue;
    // Testing unique first keeps *twice from being read before it is set. Tags 2, 5 and 9 under
    // one key give the pairs 2, 5 and 5, 9; the smaller later tag wins, so *twice is 5 and *first
    // 2.
    if (unique || Tag(sorted_[i]) < *twice) {
      *twice = Tag(sorted_[i]);
      *first = Tag(sorted_[i - 1]);
    }
    unique = false;
  }
  return unique;
}

std::int32_t SheetAnswerTable::Find(std::string_view key) const {
  auto at = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                             [this](std::int32_t i, std::string_view k) { return Key(i) < k; });
  // lower_bound stops at the first key not less than the one sought, which may be another key. The
  // result is an entry number, fit for Answer and Tag, not a place in sorted_.
  return at != sorted_.end() && Key(*at) == key ? *at : -1;
}

}  // namespace skelvane
