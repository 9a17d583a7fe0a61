#include "support/StringChain.h"

#include <algorithm>
#include <cstring>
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

std::string WithLengthByte(const ShortText& s) {
  std::string record;
  record.reserve(s.size() + 1);
  record += static_cast<char>(s.size());
  record += s.view();
  return record;
}

}  // namespace

bool StringChain::NodeAt(std::int32_t i, Node* node) const {
  if (!Valid(i)) return false;
  const std::string& record = records_[static_cast<std::size_t>(i)];
  node->data = record.data();
  node->size = static_cast<std::uint16_t>(record.size());
  return true;
}

void StringChain::AddRaw(const void* data, std::size_t size) {
  records_.emplace_back(static_cast<const char*>(data), CappedSize(size));
}

void StringChain::Delete(std::int32_t i) {
  if (!Valid(i)) return;
  records_.erase(records_.begin() + i);
}

void StringChain::InsertRaw(std::int32_t i, const void* data, std::size_t size) {
  std::string record(static_cast<const char*>(data), CappedSize(size));
  if (Valid(i)) {
    records_.insert(records_.begin() + i, std::move(record));
  } else {
    records_.push_back(std::move(record));  // there is no record at i to insert before
  }
}

void StringChain::GetRaw(std::int32_t i, void* buffer, std::size_t size) const {
  if (!Valid(i)) return;
  const std::string& record = records_[static_cast<std::size_t>(i)];
  std::copy_n(record.data(), std::min(size, record.size()), static_cast<char*>(buffer));
}

void StringChain::PutRaw(std::int32_t i, const void* data, std::size_t size) {
  // Deleting and inserting at i leaves the new record at i; replacing it in place does the same
  // without moving every record behind it twice.
  if (Valid(i)) {
    records_[static_cast<std::size_t>(i)].assign(static_cast<const char*>(data), CappedSize(size));
  } else {
    InsertRaw(i, data, size);
  }
}

void StringChain::Add(const ShortText& s) {
  std::string record = WithLengthByte(s);
  AddRaw(record.data(), record.size());
}

void StringChain::Insert(std::int32_t i, const ShortText& s) {
  std::string record = WithLengthByte(s);
  InsertRaw(i, record.data(), record.size());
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
  std::string record = WithLengthByte(s);
  PutRaw(i, record.data(), record.size());
}

std::int32_t StringChain::IndexOf(const ShortText& s) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const std::string& record = records_[static_cast<std::size_t>(i)];
    if (record.size() == s.size() + 1 && std::string_view(record).substr(1) == s.view()) return i;
  }
  return -1;
}

void StringChain::Clear() { records_.clear(); }

void StringChain::Exchange(std::int32_t i, std::int32_t j) {
  if (i == j || !Valid(i) || !Valid(j)) return;
  std::swap(records_[static_cast<std::size_t>(i)], records_[static_cast<std::size_t>(j)]);
}

namespace {

// Compares keys by unsigned byte value, a prefix first.
int CompareBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

class Sorter {
 public:
  Sorter(StringChain& chain, bool trim_right, bool trim_left, bool upper_case)
      : chain_(chain), trim_right_(trim_right), trim_left_(trim_left), upper_case_(upper_case) {}

  // The quicksort picks the middle record as pivot and follows it when it is exchanged, so the
  // pivot's key is read from wherever the pivot record now stands. After a partition lo..j is
  // sorted before i..hi. The order matters: when the scans stop with i equal to j, both parts
  // hold that record, and records with equal keys may end in other places if the right part
  // went first. The parts still to sort wait on a stack of our own, popped in the order the
  // recursive method would reach them, so that no input can exhaust the call stack.
  void Run(std::int32_t first, std::int32_t last) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pending{{first, last}};
    while (!pending.empty()) {
      auto [lo, hi] = pending.back();
      pending.pop_back();
      std::int32_t i = lo;
      std::int32_t j = hi;
      std::int32_t m = lo + (hi - lo) / 2;
      while (i < j) {
        // The pivot record bounds both scans; the range checks only guard against a bug.
        while (i < hi && Compare(i, m) < 0) ++i;
        while (j > lo && Compare(j, m) > 0) --j;
        if (i <= j) {
          chain_.Exchange(i, j);
          if (m == i) {
            m = j;
          } else if (m == j) {
            m = i;
          }
          ++i;
          --j;
        }
      }
      if (i < hi) pending.emplace_back(i, hi);
      if (lo < j) pending.emplace_back(lo, j);  // on top: sorted first
    }
  }

 private:
  std::string_view Raw(std::int32_t i) const {
    StringChain::Node node{};
    if (!chain_.NodeAt(i, &node)) return {};
    return TextOf(node);
  }

  int Compare(std::int32_t a, std::int32_t b) const {
    ShortText ka = Key(Raw(a));
    ShortText kb = Key(Raw(b));
    return CompareBytes(ka.view(), kb.view());
  }

  ShortText Key(std::string_view text) const {
    if (trim_right_) text = TrimRightView(text);
    if (trim_left_) text = TrimLeftView(text);
    return upper_case_ ? UpperCase(text) : ShortText(text);
  }

  StringChain& chain_;
  bool trim_right_;
  bool trim_left_;
  bool upper_case_;
};

}  // namespace

void StringChain::SortTexts() {
  std::sort(records_.begin(), records_.end(), [](const std::string& a, const std::string& b) {
    Node na{a.data(), static_cast<std::uint16_t>(a.size())};
    Node nb{b.data(), static_cast<std::uint16_t>(b.size())};
    return CompareBytes(TextOf(na), TextOf(nb)) < 0;
  });
}

void Sort(StringChain& chain, bool trim_right, bool trim_left, bool upper_case) {
  // Without a switch a key is the whole text, and two records with equal keys are the same
  // record, so any correct sort gives the quicksort's result; the library's sort also never
  // degrades to quadratic time on an unlucky order.
  if (!trim_right && !trim_left && !upper_case) {
    chain.SortTexts();
    return;
  }
  if (chain.Count() > 1) Sorter(chain, trim_right, trim_left, upper_case).Run(0, chain.Count() - 1);
}

}  // namespace skelvane
