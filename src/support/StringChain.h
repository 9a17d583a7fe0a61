// StringChain: the ordered list of variable-length records that holds the component database
// and the pin definitions, with positional access and sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/ShortText.h"

namespace skelvane {

// A record of any length up to kMaxRecordSize bytes. Text records hold a ShortText with its
// length byte in front. Positions run from 0 to Count() - 1.
//
// The records' bytes sit one after another in a single arena, and a vector of small entries
// gives where each record starts and how long it is: every positional operation is constant
// time, and no record costs an allocation of its own. A record replaced by a longer one leaves
// dead bytes behind, which the chain drops by rebuilding the arena once they outweigh the live
// ones. The text operations are the raw ones on a text with its length byte in front.
class StringChain {
 public:
  static constexpr std::size_t kMaxRecordSize = 65525;

  // A raw record, as NodeAt hands it out; valid until the chain next changes.
  struct Node {
    const char* data;
    std::uint16_t size;
  };

  StringChain() = default;  // Init: an empty chain
  StringChain(const StringChain&) = delete;
  StringChain& operator=(const StringChain&) = delete;
  ~StringChain() { Clear(); }

  // Returns false when i is negative or not below Count().
  [[nodiscard]] bool NodeAt(std::int32_t i, Node* node) const;
  // Appends a copy of size bytes of data (cut to kMaxRecordSize). data may point into this
  // chain, as a Node or View does.
  void AddRaw(const void* data, std::size_t size);
  // Copies min(size, record size) bytes of record i into buffer; nothing when there is none.
  void GetRaw(std::int32_t i, void* buffer, std::size_t size) const;
  // Replaces the record at i; appends when there is no record at i. data may point into this
  // chain, even into record i.
  void PutRaw(std::int32_t i, const void* data, std::size_t size);
  void Add(const ShortText& s);
  // The text record at i; the empty text when there is none.
  ShortText Get(std::int32_t i) const;
  // The text record at i without a copy, valid until the chain next changes; empty when there
  // is none.
  std::string_view View(std::int32_t i) const;
  void Put(std::int32_t i, const ShortText& s);

  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  // Removes every record and releases the memory that held them.
  void Clear();
  // Sorts text records in byte order of their texts; records whose texts are equal keep their
  // order. *order (when given) gets, for each new position, the record's position before.
  void SortTexts(std::vector<std::int32_t>* order = nullptr);
  // Lays the records' bytes out one after another in the order of visit, a permutation of the
  // positions: the positions and their records stay as they are, but passes that walk the
  // records in that order read them from memory one after another.
  void LayOutInOrder(const std::vector<std::int32_t>& visit);

 private:
  // Where a record's bytes sit in arena_.
  struct Entry {
    std::uint64_t offset : 48;
    std::uint64_t size : 16;
  };

  bool Valid(std::int32_t i) const { return i >= 0 && i < Count(); }
  // Requires: arena_ holds storage, unless entry.size is 0.
  const char* BytesOf(Entry entry) const { return arena_ + entry.offset; }
  // Makes room for size bytes in arena_, which may move.
  void ReserveArena(std::size_t size);
  // Appends size bytes to arena_ and returns the offset they start at.
  std::size_t AppendBytes(const char* data, std::size_t size);
  // Rebuilds arena_ from the live records once the dead bytes outweigh them.
  void CompactIfWasteful();
  // Copies the live records into a new arena_ in the order of their positions, or of visit when
  // it is given; keeps the old one when there is no memory for it.
  void RebuildArena(const std::vector<std::int32_t>* visit = nullptr);

  // The records' bytes, with the dead bytes of replaced and deleted records, in storage of
  // malloc, owned; null while there is none.
  char* arena_ = nullptr;
  std::size_t arena_size_ = 0;
  std::size_t arena_capacity_ = 0;
  std::size_t live_bytes_ = 0;  // the sum of the entries' sizes
  std::vector<Entry> entries_;  // one per position
};

}  // namespace skelvane
