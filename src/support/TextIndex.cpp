#include "support/TextIndex.h"

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 16;

std::uint32_t TagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

std::size_t TextIndex::SlotOf(std::string_view text, std::uint32_t tag) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.size_plus_one == 0) return i;
    if (slot.tag == tag && slot.size_plus_one - 1 == text.size() &&
        std::memcmp(keys_.data() + slot.offset, text.data(), text.size()) == 0) {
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
    std::size_t i = slot.tag & mask;
    while (slots_[i].size_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool TextIndex::Add(std::string_view text, std::int32_t value) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  std::uint32_t tag = TagOf(HashBytes(text.data(), text.size()));
  std::size_t at = SlotOf(text, tag);
  if (slots_[at].size_plus_one != 0) return false;
  slots_[at] = Slot{tag, static_cast<std::uint32_t>(text.size() + 1),
                    static_cast<std::uint32_t>(keys_.size()), value};
  keys_ += text;
  ++count_;
  return true;
}

std::int32_t TextIndex::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  const Slot& slot = slots_[SlotOf(text, TagOf(HashBytes(text.data(), text.size())))];
  return slot.size_plus_one == 0 ? -1 : slot.value;
}

void TextIndex::Clear() {
  keys_.clear();
  count_ = 0;
  slots_.clear();
}

}  // namespace skelvane
