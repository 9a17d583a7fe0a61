#include "support/TextIndex.h"

#include <cassert>

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 16;

// The upper half of the hash chooses the slot, the lowest 16 bits tell keys in it apart.
std::size_t StartOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 32); }
std::uint16_t TagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash); }

}  // namespace

std::size_t TextIndex::SlotOf(std::string_view text, std::uint64_t hash) const {
  std::size_t mask = slots_.size() - 1;
  std::uint16_t tag = TagOf(hash);
  for (std::size_t i = StartOf(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.size_plus_one == 0) return i;
    if (slot.tag == tag && std::size_t{slot.size_plus_one} - 1 == text.size() &&
        (text.empty() || std::memcmp(keys_.data() + slot.offset, text.data(), text.size()) == 0)) {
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
    std::uint64_t hash = HashBytes(keys_.data() + slot.offset, slot.size_plus_one - 1u);
    std::size_t i = StartOf(hash) & mask;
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
  slots_[at] = Slot{TagOf(hash), static_cast<std::uint16_t>(text.size() + 1),
                    static_cast<std::uint32_t>(keys_.size()), value};
  keys_ += text;
  ++count_;
  return true;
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
