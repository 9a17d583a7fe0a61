#include "support/StringChain.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace skelvane {

namespace {

std::size_t CappedSize(std::size_t size) { return std::min(size, StringChain::kMaxRecordSize); }

// A text record is its length byte followed by the characters.
std::string_view TextOf(const StringChain::Node& node) {
  if (node.size == 0) return {};
  std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(node.data[0]), node.size - 1);
  return std::string_view(node.data + 1, n);
}

// A text with its length byte in front, built on the stack for the raw operations.
struct TextRecord {
  explicit TextRecord(const ShortText& s) : size(s.size() + 1) {
    bytes[0] = static_cast<char>(s.size());
    if (!s.empty()) std::memcpy(bytes + 1, s.data(), s.size());
  }
  char bytes[kMaxTextLength + 1];
  std::size_t size;
};

// Where NodeAt points an empty record while the arena has no storage at all.
constexpr char kNoBytes[1] = {};

}  // namespace

void StringChain::ReserveArena(std::size_t size) {
  if (size <= arena_capacity_) return;
  // Doubling keeps appending amortised constant time. realloc, unlike a vector's growth, can
  // hand a large block to the system to move by its page tables: the bytes are not copied and
  // the pages not yet written are not touched.
  std::size_t capacity = std::max<std::size_t>(size, 256);
  if (arena_capacity_ <= SIZE_MAX / 2) capacity = std::max(capacity, 2 * arena_capacity_);
  void* grown = std::realloc(arena_, capacity);
  if (grown == nullptr && capacity > size) grown = std::realloc(arena_, capacity = size);
  // Out of memory: as for any allocation of the standard library, so that the run unwinds and
  // discards what it began, and the chain stays as it was.
  if (grown == nullptr) throw std::bad_alloc();
  arena_ = static_cast<char*>(grown);
  arena_capacity_ = capacity;
}

std::size_t StringChain::AppendBytes(const char* data, std::size_t size) {
  std::size_t at = arena_size_;
  if (size == 0) return at;
  // data may be a record of this chain, handed out by NodeAt or View. Growing the arena may
  // move it before the copy, so such a source is found again by its offset.
  const char* end = arena_ + arena_size_;
  bool inside = std::less_equal<const char*>()(arena_, data) && std::less<const char*>()(data, end);
  std::size_t from = inside ? static_cast<std::size_t>(data - arena_) : 0;
  assert(!inside || from + size <= at);
  ReserveArena(at + size);
  std::memcpy(arena_ + at, inside ? arena_ + from : data, size);
  arena_size_ = at + size;
  assert(arena_size_ < (std::uint64_t{1} << 48));  // what an entry's offset can hold
  return at;
}

void StringChain::CompactIfWasteful() {
  // Waiting until the dead bytes outnumber both the live bytes and the records means each
  // compaction copies and walks no more than it drops, so it adds amortised constant time to
  // the operations that made the dead bytes, and the arena stays within about twice the live
  // data (plus the record just appended).
  std::size_t dead = arena_size_ - live_bytes_;
  if (dead <= std::max(live_bytes_, entries_.size())) return;
  RebuildArena();
}

void StringChain::RebuildArena(const std::vector<std::int32_t>* visit) {
  char* compact = nullptr;
  if (live_bytes_ > 0) {
    compact = static_cast<char*>(std::malloc(live_bytes_));
    if (compact == nullptr) return;  // keep the dead bytes rather than fail
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[visit == nullptr ? i : static_cast<std::size_t>((*visit)[i])];
    if (entry.size > 0) std::memcpy(compact + at, arena_ + entry.offset, entry.size);
    entry.offset = at;
    at += entry.size;
  }
  std::free(arena_);
  arena_ = compact;
  arena_size_ = arena_capacity_ = live_bytes_;
}

bool StringChain::NodeAt(std::int32_t i, Node* node) const {
  if (!Valid(i)) return false;
  Entry entry = entries_[static_cast<std::size_t>(i)];
  node->data = arena_ == nullptr ? kNoBytes : BytesOf(entry);
  node->size = static_cast<std::uint16_t>(entry.size);
  return true;
}

void StringChain::AddRaw(const void* data, std::size_t size) {
  size = CappedSize(size);
  std::size_t offset = AppendBytes(static_cast<const char*>(data), size);
  entries_.push_back(Entry{offset, size});
  live_bytes_ += size;
}

void StringChain::GetRaw(std::int32_t i, void* buffer, std::size_t size) const {
  if (!Valid(i)) return;
  Entry entry = entries_[static_cast<std::size_t>(i)];
  std::size_t n = std::min<std::size_t>(size, entry.size);
  if (n > 0) std::memcpy(buffer, BytesOf(entry), n);
}

void StringChain::PutRaw(std::int32_t i, const void* data, std::size_t size) {
  // A record no longer than the old one takes the old one's bytes (data may overlap them); a
  // longer one goes to the end of the arena.
  if (!Valid(i)) {
    AddRaw(data, size);
    return;
  }
  size = CappedSize(size);
  Entry& entry = entries_[static_cast<std::size_t>(i)];
  live_bytes_ = live_bytes_ - entry.size + size;
  if (size <= entry.size) {
    if (size > 0) std::memmove(arena_ + entry.offset, data, size);
    entry.size = size;
  } else {
    entry = Entry{AppendBytes(static_cast<const char*>(data), size), size};
  }
  CompactIfWasteful();
}

void StringChain::Add(const ShortText& s) {
  TextRecord record(s);
  AddRaw(record.bytes, record.size);
}

ShortText StringChain::Get(std::int32_t i) const {
  // A zeroed 256-byte buffer, as the length byte can never point past it.
  char buffer[kMaxTextLength + 1] = {};
  GetRaw(i, buffer, sizeof buffer);
  return std::string_view(buffer + 1, static_cast<unsigned char>(buffer[0]));
}

std::string_view StringChain::View(std::int32_t i) const {
  Node node{};
  return NodeAt(i, &node) ? TextOf(node) : std::string_view();
}

void StringChain::Put(std::int32_t i, const ShortText& s) {
  TextRecord record(s);
  PutRaw(i, record.bytes, record.size);
}

void StringChain::Clear() {
  std::vector<Entry>().swap(entries_);
  std::free(arena_);
  arena_ = nullptr;
  arena_size_ = arena_capacity_ = live_bytes_ = 0;
}

namespace {

// Compares keys by unsigned byte value, a prefix first.
int CompareBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first 16 bytes of a text, zero padded, as two big-endian integers: comparing the keys
// compares those bytes as unsigned values. A component record's library and the start of its
// reference fit in them, so the sort of a big board seldom reads the texts themselves.
using SortKey = std::array<std::uint64_t, 2>;

SortKey SortKeyOf(std::string_view text) {
  unsigned char bytes[sizeof(SortKey)] = {};
  CopyText(reinterpret_cast<char*>(bytes), text.substr(0, sizeof bytes));
  SortKey key{};
  for (std::size_t i = 0; i < sizeof bytes; ++i) key[i / 8] = key[i / 8] << 8 | bytes[i];
  return key;
}

}  // namespace

void StringChain::SortTexts(std::vector<std::int32_t>* order) {
  if (order != nullptr) {
    order->resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) (*order)[i] = static_cast<std::int32_t>(i);
  }
  if (entries_.size() < 2 || arena_ == nullptr) return;  // nothing to order
  auto text_of = [this](Entry entry) {
    return TextOf(Node{BytesOf(entry), static_cast<std::uint16_t>(entry.size)});
  };
  // Texts whose keys differ are in the order of their keys; only equal keys need the texts.
  // Equal texts keep their order.
  struct Keyed {
    SortKey key;
    Entry entry;
    std::int32_t old;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries_.size());
  for (Entry entry : entries_) {
    keyed.push_back({SortKeyOf(text_of(entry)), entry, static_cast<std::int32_t>(keyed.size())});
  }
  std::sort(keyed.begin(), keyed.end(), [&text_of](const Keyed& a, const Keyed& b) {
    for (std::size_t k = 0; k < a.key.size(); ++k) {
      if (a.key[k] != b.key[k]) return a.key[k] < b.key[k];
    }
    int c = CompareBytes(text_of(a.entry), text_of(b.entry));
    return c != 0 ? c < 0 : a.old < b.old;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    entries_[i] = keyed[i].entry;
    if (order != nullptr) (*order)[i] = keyed[i].old;
  }
  // The passes after a sort walk the records in their new order: laid out in it, they are read
  // from memory one after another.
  RebuildArena();
}

void StringChain::LayOutInOrder(const std::vector<std::int32_t>& visit) {
  assert(visit.size() == entries_.size());
  if (arena_ != nullptr) RebuildArena(&visit);
}

}  // namespace skelvane
