// An array kept in blocks of a fixed size, for the tables the check keeps of a board.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace skelvane {

// An array kept in blocks of a fixed size: a board's million pins then take their four bytes
// each, not the room of a doubled array and, while it grows, of the array before it as well
// (massif, 100,000 parts: peak heap 35.3 MB -> 33.2 MB with the nets' 12 bytes). An element
// stays where it is. std::deque does the same, but its index costs the check 230 M more
// instructions on that board.
template <typename T>
class BlockArray {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  // The elements in blocks: block b holds elements [b * kBlockSize, (b + 1) * kBlockSize).
  static constexpr std::size_t kBlockSize = std::size_t{1} << 14;
  std::size_t Blocks() const { return blocks_.size(); }
  const T* Block(std::size_t b) const { return blocks_[b].get(); }
  void push_back(const T& value) {
    if ((size_ & kMask) == 0) blocks_.emplace_back(new T[kMask + 1]);
    blocks_.back()[size_ & kMask] = value;
    ++size_;
  }
  // push_back where the last block has room: size() is not a multiple of kBlockSize.
  void AppendToLastBlock(const T& value) {
    blocks_.back()[size_ & kMask] = value;
    ++size_;
  }

 private:
  static constexpr unsigned kShift = 14;
  static constexpr std::size_t kMask = kBlockSize - 1;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace skelvane
