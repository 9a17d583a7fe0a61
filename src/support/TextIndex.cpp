#include "support/TextIndex.h"

#include <bit>
#include <cassert>

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 16;

// The upper half of the hash chooses the slot, the lowest 16 bits tell keys in it apart.
std::size_t StartOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 32); }
std::uint16_t TagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash); }

// The bytes of a key of up to eight bytes as one word, as they lie in memory, zeros after them:
// two keys of the same size are equal when their words are. On a little-endian processor the
// word is made of two loads that may overlap (the hash reads the same bytes), without a copy of
// a variable size.
std::uint64_t ShortKey(const char* data, std::size_t size) {
  assert(size <= 8);
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 4) {
      std::uint32_t first, last;
      std::memcpy(&first, data, 4);
      std::memcpy(&last, data + size - 4, 4);
      return first | static_cast<std::uint64_t>(last) << (8 * (size - 4));
    }
    if (size == 0) return 0;
    auto byte = [data](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    };
    return byte(0) | byte(size / 2) | byte(size - 1);
  } else {
    std::uint64_t word = 0;
    if (size > 0) std::memcpy(&word, data, size);
    return word;
  }
}

}  // namespace

std::size_t TextIndex::SlotOf(std::string_view text, std::uint64_t hash) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t size_plus_one = text.size() + 1;
  if (text.size() <= kInSlot) {
    std::uint64_t key = ShortKey(text.data(), text.size());
    for (std::size_t i = StartOf(hash) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.size_plus_one == 0 || (slot.key == key && slot.size_plus_one == size_plus_one)) {
        return i;
      }
    }
  }
  std::uint16_t tag = TagOf(hash);
  for (std::size_t i = StartOf(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.size_plus_one == 0) return i;
    if (slot.tag == tag && slot.size_plus_one == size_plus_one &&
        std::memcmp(keys_.data() + slot.key, text.data(), text.size()) == 0) {
      return i;
    }
  }
}

void TextIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{});
  std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.size_plus_one == 0) continue;
    // The slot keeps only part of the hash: the key is hashed again for its new place.
    std::size_t size = slot.size_plus_one - 1u;
    char short_key[kInSlot];
    const char* key = keys_.data() + slot.key;
    if (size <= kInSlot) {
      std::memcpy(short_key, &slot.key, kInSlot);
      key = short_key;
    }
    std::size_t i = StartOf(HashBytes(key, size)) & mask;
    while (slots_[i].size_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool TextIndex::Add(std::string_view text, std::int32_t value) {
  assert(text.size() < 0xFFFF);
  if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
  std::uint64_t hash = HashBytes(text.data(), text.size());
  std::size_t at = SlotOf(text, hash);
  if (slots_[at].size_plus_one != 0) return false;
  std::uint64_t key = 0;
  if (text.size() <= kInSlot) {
    key = ShortKey(text.data(), text.size());
  } else {
    key = keys_.size();
    keys_ += text;
  }
  slots_[at] = Slot{key, value, TagOf(hash), static_cast<std::uint16_t>(text.size() + 1)};
  ++count_;
  return true;
}

void TextIndex::Set(std::string_view text, std::int32_t value) {
  if (Add(text, value)) return;
  slots_[SlotOf(text, HashBytes(text.data(), text.size()))].value = value;
}

std::int32_t TextIndex::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const Slot& slot = slots_[SlotOf(text, HashBytes(text.data(), text.size()))];
  return slot.size_plus_one == 0 ? -1 : slot.value;
}

void TextIndex::Clear() {
  keys_.clear();
  count_ = 0;
  slots_.clear();
}

}  // namespace skelvane
