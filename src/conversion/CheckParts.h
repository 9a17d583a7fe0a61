// The placements of a written script against the parts the run meant to place: the Use, Add and
// Value lines read back, compared with the records one by one; the hazards of the parts (a
// reference added twice, references that differ in case, no package, no library); and the
// numbers by which the pins name the references of the written parts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/CheckWarnings.h"
#include "conversion/IntendedScript.h"
#include "conversion/ScriptReader.h"

namespace skelvane {

class StringChain;

// Compares the texts as UpperCase makes them (their first 255 bytes, upper-cased), as strcmp.
int CompareFolded(std::string_view a, std::string_view b);
// A hash of the text as UpperCase makes it: equal folded texts have equal hashes.
std::uint32_t FoldedHash(std::string_view text);

// A text's number with the hash of its folded text. Sorted by hash, then by the texts folded,
// then as the caller says, equal folded texts stand together; the hash only orders, equal
// texts are always found by comparing them.
struct FoldedEntry {
  std::uint32_t hash;
  std::uint32_t id;
};

// Sorts entries by hash, then by id. Requires: the entries come in the order of their ids. A
// larger set is sorted by its hash alone, eleven bits at a time, keeping the order of equal
// digits, which keeps the ids in order within a hash.
void SortByFoldedHash(std::vector<FoldedEntry>* entries);

// Sorts entries by hash, and those of one hash as before(id, id) says. Requires: the entries
// come in the order of their ids. Only runs of one hash compare their texts.
template <typename Before>
void SortFoldedEntries(std::vector<FoldedEntry>* entries, Before before) {
  SortByFoldedHash(entries);
  std::vector<FoldedEntry>& e = *entries;
  for (std::size_t g = 0; g < e.size();) {
    std::size_t h = g + 1;
    while (h < e.size() && e[h].hash == e[g].hash) ++h;
    if (h - g > 1) {
      std::sort(
          e.begin() + static_cast<std::ptrdiff_t>(g), e.begin() + static_cast<std::ptrdiff_t>(h),
          [&before](const FoldedEntry& a, const FoldedEntry& b) { return before(a.id, b.id); });
    }
    g = h;
  }
}

// The texts among count that may stand in a group of equal folded texts: those whose hash falls
// in a bucket that another text's hash falls in too (a filter of about eight buckets a text, a
// bit for seen and one for seen twice), sorted as SortFoldedEntries sorts them. Every group
// stands among them whole; on a board without such groups about one text in nine does.
// hash_of(id, &hash) gives a text's folded hash, or false for a text that takes no part.
template <typename HashOf, typename Before>
std::vector<FoldedEntry> SharedFoldedEntries(std::size_t count, HashOf hash_of, Before before) {
  unsigned bits = 6;
  while (bits < 32 && (std::size_t{1} << bits) < 8 * count) ++bits;
  auto bucket = [bits](std::uint32_t hash) { return hash >> (32 - bits); };
  std::vector<FoldedEntry> shared;
  {
    std::vector<std::uint32_t> hashes(count);
    std::vector<bool> takes_part(count);
    std::vector<std::uint64_t> seen(std::size_t{1} << (bits - 6)), twice(seen.size());
    for (std::uint32_t id = 0; id < count; ++id) {
      std::uint32_t hash = 0;
      if (!hash_of(id, &hash)) continue;
      takes_part[id] = true;
      hashes[id] = hash;
      std::uint32_t b = bucket(hash);
      std::uint64_t bit = std::uint64_t{1} << (b & 63);
      if (seen[b >> 6] & bit) twice[b >> 6] |= bit;
      seen[b >> 6] |= bit;
    }
    for (std::uint32_t id = 0; id < count; ++id) {
      std::uint32_t b = bucket(hashes[id]);
      if (takes_part[id] && (twice[b >> 6] & (std::uint64_t{1} << (b & 63))) != 0) {
        shared.push_back({hashes[id], id});
      }
    }
  }
  SortFoldedEntries(&shared, before);
  return shared;
}

class PartsCheck {
 public:
  // records: the parts the run placed, written in the order intended gives; intended: what it
  // meant to write.
  // All three must outlive the check.
  PartsCheck(IntendedScript* intended, const StringChain& records, CheckWarnings* warnings);

  // A command of the placement section, in the order read.
  void Command(const ScriptCommand& command);
  // After the last placement command: the parts compared and their hazards warned.
  void Finish();

  // The parts and libraries the script holds.
  std::int64_t Parts() const { return written_count_; }
  std::int64_t Libraries() const { return libraries_counted_; }
  // The script placed exactly the parts meant, in their order.
  bool AsMeant() const { return as_meant_; }

  // The text of the intended part's reference, or of a reference that no part was meant to have.
  std::string_view MeantReference(std::uint32_t id) const {
    return id < meant_count_ ? intended_->PartReference(id) : intended_->UnlistedReference(id);
  }
  // The number of a written pin's reference: its first written part, or past the written parts
  // a number of its own. Requires: Finish.
  std::uint32_t ReferenceId(std::string_view reference);
  std::string_view ReferenceText(std::uint32_t id) const;
  std::uint32_t PartCount() const { return static_cast<std::uint32_t>(written_count_); }
  std::uint32_t ReferenceCount() const;
  // The reference of the first written part that differs from reference only in case; empty
  // when there is none.
  std::string_view CaseTwin(std::string_view reference);

 private:
  struct WrittenPart {
    std::string library, form, reference, value;
    bool has_value = false;
    std::int32_t line = 0;  // of its Add line in the script
  };
  struct Fields {
    std::string_view library, form, reference;
  };
  // What the hazards look at in a written part.
  struct PartFacts {
    Fields fields;
    std::int32_t line;  // of the part meant in the report, 0 when none
    bool first;         // the first written part of its reference
    bool matched;       // a part meant
    std::int32_t script_line;
    bool no_form, no_library;  // its package or library is empty
  };
  // The record of part meant, in the order written.
  std::string_view Record(std::size_t part) const;
  Fields Meant(std::size_t part) const;
  // The written part read last is whole: compared with the part meant in its place.
  void Close();
  // The part being read was in step so far: its texts, those of the part meant, are copied.
  void CopyMeantIntoCurrent();
  // Stops comparing in step: the first in_step parts written, which were as meant, are kept.
  void KeepWritten(std::size_t in_step);
  void Match();
  // The hazards of the written parts: reference_of(i, &first) gives part i's reference and
  // whether it is the first part of it, get(i) its facts.
  template <typename Reference, typename Get>
  void Hazards(std::size_t count, Reference reference_of, Get get);
  // Orders the written parts that are the first of their reference by their folded texts.
  bool CompareFoldedParts(std::uint32_t a, std::uint32_t b) const;

  IntendedScript* intended_;
  const StringChain& records_;
  CheckWarnings* warnings_;
  std::size_t meant_count_;

  std::string library_;  // of the last Use line
  NumberedTexts libraries_;
  std::vector<bool> library_counted_;
  std::int64_t libraries_counted_ = 0;
  std::uint32_t library_id_ = 0;
  WrittenPart current_;  // the part read last
  bool open_ = false;    // current_ holds a part
  bool in_step_ = false;  // its Add line (and Value line) are the part meant there: current_
                          // holds no texts of its own
  std::int64_t written_count_ = 0;
  bool as_meant_ = true;
  std::vector<WrittenPart> written_;  // once not as meant
  std::vector<std::int32_t> matched_;  // by written part: the part meant, or -1
  // The parts placed as meant, in order, whose package or library is empty.
  std::vector<std::size_t> empty_fields_;

  // For CaseTwin, made at its first call: the first written part of each reference, in the
  // order of their upper-cased references, of one such text in the order written.
  std::vector<FoldedEntry> by_folded_;
  bool by_folded_made_ = false;
  std::vector<bool> first_of_reference_;  // by written part
  std::unordered_map<std::string_view, std::uint32_t> first_written_;  // once not as meant
  NumberedTexts unlisted_;  // once not as meant: references no written part has
};

}  // namespace skelvane
