// TextIndex, a hash index from text to a number, and the hash it is built on. The passes look a
// text up for every line of a big report, so the index is one flat table of slots beside one
// buffer of the longer keys: a look-up touches a slot (and a long key), and makes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/LargeTables.h"

namespace skelvane {

// The hash of the project's own tables (TextIndex, the script reader's and the check's): of every
// byte of a text, eight at a time. Not for anything an attacker must not steer: it only spreads
// keys over slots. The standard containers keep the standard library's hash.
inline std::uint64_t HashBytes(const char* data, std::size_t size) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = size * kMultiplier;
  // The bytes after the last whole word are read as one word too, without a loop over them: a
  // key of more than eight bytes as its last eight (read a second time in part), one of four to
  // eight as two words of four that may overlap, a shorter one by its first, middle and last
  // byte. With the size in the hash, each still gives every byte of the key its place.
  std::uint64_t tail = 0;
  if (size > 8) {
    const char* end = data + size;
    for (; end - data > 8; data += 8) {
      std::uint64_t word;
      std::memcpy(&word, data, 8);
      hash = (hash ^ word) * kMultiplier;
      hash ^= hash >> 29;
    }
    std::memcpy(&tail, end - 8, 8);
  } else if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, data, 4);
    std::memcpy(&last, data + size - 4, 4);
    tail = first | static_cast<std::uint64_t>(last) << 32;
  } else if (size > 0) {
    tail = static_cast<std::uint64_t>(static_cast<unsigned char>(data[0])) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(data[size / 2])) << 8 |
           static_cast<std::uint64_t>(static_cast<unsigned char>(data[size - 1])) << 16;
  }
  hash = (hash ^ tail) * kMultiplier;
  // A last mix, so that every byte of the key reaches every bit: keys that differ only in their
  // last bytes (R1 ... R40000 after a shared prefix) spread over any part of the hash.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 33);
}

// Maps texts to numbers; a text added again keeps the number it was first given.
class TextIndex {
 public:
  // A text with its hash, so that a look-up prepared ahead (Prefetch) and made later (Find)
  // hashes the text once. Valid while the text is.
  struct Hashed {
    std::string_view text;
    std::uint64_t hash = 0;
  };
  static Hashed HashOf(std::string_view text) {
    return {text, HashBytes(text.data(), text.size())};
  }
  // Adds text with value unless text is there already. Returns false when it was.
  // Requires: text is shorter than 65535 bytes.
  bool Add(std::string_view text, std::int32_t value) { return Add(HashOf(text), value); }
  bool Add(const Hashed& text, std::int32_t value);
  // Gives text the value, adding text when it is not there. Requires: as Add.
  void Set(std::string_view text, std::int32_t value);
  // The value of text, or -1 when it is not there.
  std::int32_t Find(std::string_view text) const { return Find(HashOf(text)); }
  std::int32_t Find(const Hashed& text) const;
  // Asks the processor to fetch the slot where a look-up of text begins, so that a Find of it a
  // little later need not wait for memory: on a big board the slots no longer fit the caches.
  // Changes nothing; does nothing where the compiler has no such hint.
  void Prefetch(const Hashed& text) const;
  std::size_t Count() const { return count_; }
  // Makes room for count texts in all, so that adding them does not grow the table step by step.
  void Reserve(std::size_t count);
  void Clear();

 private:
  // A key of up to kInSlot bytes stands in its slot itself; a longer one lies in keys_. A slot
  // is a word and the value. The word's top byte tells its kind: 0 a free slot, 0x80 plus the
  // size a short key, whose bytes fill the word from its lowest byte (zeros after them); 0x40 a
  // long key, with 8 bits of its hash (others than those that choose the slot), its size in the
  // next 16 bits and where it starts in keys_ in the lowest 32. A look-up of a short key, as most
  // references are, reads one slot of 12 bytes and nothing else; a long one reads the key too.
  // At most three of four slots are used.
  static constexpr std::size_t kInSlot = 7;
  struct Slot {
    std::uint32_t low, high;  // the word, in two halves so that a slot takes 12 bytes
    std::int32_t value;
    std::uint64_t Word() const { return static_cast<std::uint64_t>(high) << 32 | low; }
  };
  // The slot that holds text, or the free slot where it would go. Requires: a free slot.
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const;
  // The word of text, whose long key would start at offset in keys_.
  static std::uint64_t WordOf(std::string_view text, std::uint64_t hash, std::size_t offset);
  // Puts the slots into a table of size slots, a power of two that holds them.
  void Rehash(std::size_t size);

  static_assert(sizeof(Slot) == 12, "twelve bytes a slot");

  std::string keys_;  // the keys longer than kInSlot bytes
  std::size_t count_ = 0;
  std::vector<Slot, TableAllocator<Slot>> slots_;  // a big board's in large pages
};

}  // namespace skelvane
