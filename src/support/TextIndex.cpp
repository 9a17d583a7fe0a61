#include "support/TextIndex.h"

#include <bit>
#include <cassert>

#include "support/Prefetch.h"

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 16;

// A table of size slots holds count texts while at most three in four slots are taken.
bool Holds(std::size_t size, std::size_t count) { return 4 * count <= 3 * size; }
constexpr std::uint64_t kShortKind = 0x80, kLongKind = 0x40;

// The upper half of the hash chooses the slot, its lowest byte tells long keys in it apart.
std::size_t StartOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 32); }
std::uint64_t TagOf(std::uint64_t hash) { return hash & 0xFF; }
std::uint64_t KindOf(std::uint64_t word) { return word >> 56; }
bool IsFree(std::uint64_t word) { return KindOf(word) == 0; }

// The bytes of a key of up to seven bytes in a word, the first in its lowest byte, zeros after
// them. On a little-endian processor the word is made of two loads that may overlap (the hash
// reads the same bytes), without a copy of a variable size.
std::uint64_t ShortKey(const char* data, std::size_t size) {
  assert(size <= 7);
  auto byte = [data](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  };
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 4) {
      std::uint32_t first, last;
      std::memcpy(&first, data, 4);
      std::memcpy(&last, data + size - 4, 4);
      return first | static_cast<std::uint64_t>(last) << (8 * (size - 4));
    }
    if (size == 0) return 0;
    return byte(0) | byte(size / 2) | byte(size - 1);
  } else {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < size; ++i) word |= byte(i);
    return word;
  }
}

}  // namespace

std::uint64_t TextIndex::WordOf(std::string_view text, std::uint64_t hash, std::size_t offset) {
  if (text.size() <= kInSlot) {
    return (kShortKind | text.size()) << 56 | ShortKey(text.data(), text.size());
  }
  assert(offset <= 0xFFFFFFFFu);
  return kLongKind << 56 | TagOf(hash) << 48 | static_cast<std::uint64_t>(text.size()) << 32 |
         offset;
}

std::size_t TextIndex::SlotOf(std::string_view text, std::uint64_t hash) const {
  std::size_t mask = slots_.size() - 1;
  if (text.size() <= kInSlot) {
    std::uint64_t word = WordOf(text, hash, 0);
    for (std::size_t i = StartOf(hash) & mask;; i = (i + 1) & mask) {
      std::uint64_t at = slots_[i].Word();
      if (at == word || IsFree(at)) return i;
    }
  }
  // The upper half of a long key's word: its kind, tag and size.
  std::uint32_t high = static_cast<std::uint32_t>(WordOf(text, hash, 0) >> 32);
  for (std::size_t i = StartOf(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (IsFree(slot.Word())) return i;
    if (slot.high == high && std::memcmp(keys_.data() + slot.low, text.data(), text.size()) == 0) {
      return i;
    }
  }
}

void TextIndex::Rehash(std::size_t size) {
  std::vector<Slot, TableAllocator<Slot>> old = std::move(slots_);
  slots_.assign(size, Slot{});
  std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    std::uint64_t word = slot.Word();
    if (IsFree(word)) continue;
    // The slot keeps only part of the hash: the key is hashed again for its new place.
    std::uint64_t hash;
    if (KindOf(word) == kLongKind) {
      hash = HashBytes(keys_.data() + slot.low, (word >> 32) & 0xFFFF);
    } else {
      char key[kInSlot];
      std::size_t size = KindOf(word) & 0x0F;
      for (std::size_t k = 0; k < size; ++k) key[k] = static_cast<char>(word >> (8 * k));
      hash = HashBytes(key, size);
    }
    std::size_t i = StartOf(hash) & mask;
    while (!IsFree(slots_[i].Word())) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool TextIndex::Add(const Hashed& hashed, std::int32_t value) {
  std::string_view text = hashed.text;
  std::uint64_t hash = hashed.hash;
  assert(text.size() < 0xFFFF);
  if (!Holds(slots_.size(), count_ + 1)) {
    Rehash(slots_.empty() ? kFirstSlots : 2 * slots_.size());
  }
  std::size_t at = SlotOf(text, hash);
  if (!IsFree(slots_[at].Word())) return false;
  std::uint64_t word = WordOf(text, hash, keys_.size());
  if (text.size() > kInSlot) keys_ += text;
  slots_[at] = Slot{static_cast<std::uint32_t>(word), static_cast<std::uint32_t>(word >> 32),
                    value};
  ++count_;
  return true;
}

void TextIndex::Set(std::string_view text, std::int32_t value) {
  if (Add(text, value)) return;
  slots_[SlotOf(text, HashBytes(text.data(), text.size()))].value = value;
}

std::int32_t TextIndex::Find(const Hashed& text) const {
  if (slots_.empty()) return -1;
  const Slot& slot = slots_[SlotOf(text.text, text.hash)];
  return IsFree(slot.Word()) ? -1 : slot.value;
}

void TextIndex::Prefetch(const Hashed& text) const {
  if (slots_.empty()) return;
  PrefetchAddress(slots_.data() + (StartOf(text.hash) & (slots_.size() - 1)));
}

void TextIndex::Reserve(std::size_t count) {
  std::size_t size = slots_.empty() ? kFirstSlots : slots_.size();
  while (!Holds(size, count)) size *= 2;
  if (size > slots_.size()) Rehash(size);
}

void TextIndex::Clear() {
  keys_.clear();
  count_ = 0;
  slots_.clear();
}

}  // namespace skelvane
