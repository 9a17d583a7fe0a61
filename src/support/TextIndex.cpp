#include "support/TextIndex.h"

namespace skelvane {

namespace {

constexpr std::size_t kFirstSlots = 16;

std::uint32_t TagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

std::size_t TextIndex::SlotOf(std::string_view text, std::uint32_t tag) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    std::uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if ((slot >> 32) != tag) continue;
    const Entry& entry = entries_[(slot & 0xFFFFFFFFu) - 1];
    if (std::string_view(keys_.data() + entry.offset, entry.size) == text) return i;
  }
}

void TextIndex::Grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), 0);
  std::size_t mask = slots_.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 32) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool TextIndex::Add(std::string_view text, std::int32_t value) {
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  std::uint32_t tag = TagOf(HashBytes(text.data(), text.size()));
  std::size_t at = SlotOf(text, tag);
  if (slots_[at] != 0) return false;
  entries_.push_back(
      {static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(text.size()), value});
  keys_ += text;
  slots_[at] = static_cast<std::uint64_t>(tag) << 32 | entries_.size();
  return true;
}

std::int32_t TextIndex::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  std::uint64_t slot = slots_[SlotOf(text, TagOf(HashBytes(text.data(), text.size())))];
  return slot == 0 ? -1 : entries_[(slot & 0xFFFFFFFFu) - 1].value;
}

void TextIndex::Clear() {
  keys_.clear();
  entries_.clear();
  slots_.clear();
}

}  // namespace skelvane
