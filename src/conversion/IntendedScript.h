// What a run meant to write into its script, gathered while the passes write it: the report line
// of every part, and for every net its name, its report line and its pins as plain numbers (the
// part of the pin's reference, a key of its pin number). The connectivity check reads the
// written script back and compares it with this; the script's text itself is never kept here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/TextIndex.h"

namespace skelvane {

// a == b for short texts such as references, without a call: the bytes compared a word at a
// time, the last partial word read as the word that ends the text.
inline bool SameText(std::string_view a, std::string_view b) {
  std::size_t size = a.size();
  if (size != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (std::memcmp(x + i, y + i, 8) != 0) return false;
    }
    return std::memcmp(x + size - 8, y + size - 8, 8) == 0;
  }
  if (size >= 4) {
    return std::memcmp(x, y, 4) == 0 && std::memcmp(x + size - 4, y + size - 4, 4) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

// Texts numbered from 0 in the order first added, each kept once.
class NumberedTexts {
 public:
  // The number of text, which is added when it is not there yet.
  std::uint32_t Add(std::string_view text);
  // Requires: number < Count().
  std::string_view Get(std::uint32_t number) const {
    std::uint32_t start = number == 0 ? 0 : ends_[number - 1];
    return std::string_view(bytes_).substr(start, ends_[number] - start);
  }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(ends_.size()); }

 private:
  TextIndex index_;
  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // text i ends at ends_[i]
};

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

// Texts one after another in blocks of 64 KiB, none across two blocks, each found by its start:
// a board's texts take their bytes and at most a block beside them, never the room of a doubled
// buffer, nor, while it grows, of the buffer before it.
class TextBlocks {
 public:
  // Adds the next text (numbered from 0). Requires: text.size() < 65,536.
  void Add(std::string_view text);
  std::string_view Get(std::size_t i) const {
    std::uint32_t start = starts_[i];
    std::uint32_t block = start >> kBlockBits;
    std::uint32_t end = i + 1 < starts_.size() && (starts_[i + 1] >> kBlockBits) == block
                            ? starts_[i + 1]
                            : block << kBlockBits | fill_[block];
    return std::string_view(blocks_[block].get() + (start & kOffsetMask), end - start);
  }
  std::size_t Count() const { return starts_.size(); }

 private:
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kBlockBits) - 1;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::uint32_t> fill_;  // by block, the bytes taken
  BlockArray<std::uint32_t> starts_;  // by text: its block, then its offset in the block
};

// The references of the parts, in the order placed, one after another in blocks of text, and an
// index from a reference to the first part that has it. The wire pass asks the index once a pin,
// in net order: a TextIndex, whose slot holds a short reference itself, answers from one slot,
// where a table of part numbers compared with the blocks' text missed the cache two or three
// times a pin (a board of a million parts took 8.9 to 11.5 s, now 6.3 to 7.0 s; the peak RSS of
// 100,000 parts is 1 MB more).
class PartReferences {
 public:
  // Adds the reference of the next part (numbered from 0); true when no part before had it.
  bool Add(std::string_view reference);
  // The first part that has reference, or -1.
  std::int32_t Find(std::string_view reference) const { return Find(TextIndex::HashOf(reference)); }
  std::int32_t Find(const TextIndex::Hashed& reference) const {
    std::int32_t part = first_.Find(reference);
    if (part < 0 && released_) [[unlikely]] return FindAfterRelease(reference.text);
    return part;
  }
  // Fetches the index's slot for a Find of reference soon after (TextIndex::Prefetch).
  void Prefetch(const TextIndex::Hashed& reference) const { first_.Prefetch(reference); }
  // Makes room in the index for count parts in all.
  void Reserve(std::size_t count) { first_.Reserve(count); }
  // Requires: part < Count().
  std::string_view Get(std::uint32_t part) const { return texts_.Get(part); }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(texts_.Count()); }
  // Lets go of the index; a Find after it makes it again from the texts.
  void ReleaseIndex() {
    first_ = TextIndex();
    released_ = true;
  }

 private:
  TextBlocks texts_;  // by part
  // Makes the index again from the texts, for a Find after ReleaseIndex.
  [[gnu::noinline]] std::int32_t FindAfterRelease(std::string_view reference) const;

  mutable TextIndex first_;  // reference -> its first part
  mutable bool released_ = false;
};

// A pin number as a key: equal keys are equal numbers. A number of up to three bytes stands in
// the key itself; a longer one by its number among the longer ones.
class PinNumberKeys {
 public:
  std::uint32_t Key(std::string_view number) {
    return number.size() <= 3 ? ShortKey(number) : kLong | long_.Add(number);
  }
  // The text of a key; a short number is spelled into *buffer.
  std::string_view Text(std::uint32_t key, std::string* buffer) const;

 private:
  static constexpr std::uint32_t kLong = 0x80000000u;
  // The key of a number of up to three bytes: its size and its bytes.
  static std::uint32_t ShortKey(std::string_view number) {
    auto byte = [&number](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(number[i])) << (8 * i);
    };
    std::uint32_t key = static_cast<std::uint32_t>(number.size()) << 24;
    switch (number.size()) {
      case 3:
        key |= byte(2);
        [[fallthrough]];
      case 2:
        key |= byte(1);
        [[fallthrough]];
      case 1:
        key |= byte(0);
        break;
      default:
        break;
    }
    return key;
  }
  NumberedTexts long_;
};

// A pin as the run meant to write it.
struct IntendedPin {
  std::uint32_t reference;  // a part's number (its first part), or past the parts, see below
  std::uint32_t number;     // its key in PinNumberKeys
};

struct IntendedNet {
  std::uint32_t first_pin = 0;   // its pins run up to the next net's first
  std::uint32_t line : 31 = 0;   // of its header in the report
  std::uint32_t cut : 1 =
      0;  // the header filled the report's 255-byte line: its name may be longer
};

using IntendedNets = BlockArray<IntendedNet>;

// The pins, each in one word: its reference's number in the low 24 bits and, in the high 8, a
// dense number of its pin number's key, given in the order the keys first come. A pin whose
// reference or key does not fit (past 16,777,215 references, or past the first 255 keys of a
// board) keeps its word's high byte at kBeside and stands whole beside, by its place.
class IntendedPins {
 public:
  std::size_t size() const { return words_.size(); }
  IntendedPin operator[](std::size_t p) const {
    std::uint32_t word = words_[p];
    if ((word >> kReferenceBits) == kBeside) [[unlikely]] return Beside(p);
    return {word & kReferenceMask, keys_[word >> kReferenceBits]};
  }
  // The reference of pin p alone, without its key.
  std::uint32_t Reference(std::size_t p) const {
    std::uint32_t word = words_[p];
    if ((word >> kReferenceBits) == kBeside) [[unlikely]] return Beside(p).reference;
    return word & kReferenceMask;
  }
  // A pin whose key has its dense number and whose reference fits, in a block with room, is
  // added here, in the wire pass's loop; any other through PushBack.
  void push_back(IntendedPin pin) {
    std::uint64_t slot = slots_[SlotOf(pin.number)];
    std::size_t at = words_.size() & (BlockArray<std::uint32_t>::kBlockSize - 1);
    if ((slot >> 8) != pin.number || (slot & 0xFF) == 0 || pin.reference > kReferenceMask ||
        at == 0) [[unlikely]] {
      PushBack(pin);
      return;
    }
    words_.AppendToLastBlock(static_cast<std::uint32_t>((slot & 0xFF) - 1) << kReferenceBits |
                             pin.reference);
  }
  void Set(std::size_t p, IntendedPin pin);
  // Calls visit(p, key) for each pin in order, block by block, with a key that is equal for
  // pins of one reference and number key: the pin's word, or for a pin that stands beside its
  // reference and key (a pin's reference and key either always fit a word or never do).
  template <typename Visit>
  void EachKey(Visit visit) const {
    std::size_t p = 0;
    for (std::size_t b = 0; b < words_.Blocks(); ++b) {
      const std::uint32_t* block = words_.Block(b);
      std::size_t end = std::min(size(), p + BlockArray<std::uint32_t>::kBlockSize);
      for (const std::uint32_t* word = block; p < end; ++p, ++word) {
        if ((*word >> kReferenceBits) == kBeside) [[unlikely]] {
          IntendedPin pin = Beside(p);
          visit(p, std::uint64_t{1} << 63 | std::uint64_t{pin.reference} << 32 | pin.number);
        } else {
          visit(p, std::uint64_t{*word});
        }
      }
    }
  }
  // Pin p's reference becomes reference; its key stays.
  void SetReference(std::size_t p, std::uint32_t reference) {
    std::uint32_t& word = words_[p];
    if ((word >> kReferenceBits) == kBeside || reference > kReferenceMask) [[unlikely]] {
      Set(p, {reference, (*this)[p].number});
      return;
    }
    word = (word & ~kReferenceMask) | reference;
  }

 private:
  static constexpr unsigned kReferenceBits = 24;
  static constexpr std::uint32_t kReferenceMask = (std::uint32_t{1} << kReferenceBits) - 1;
  static constexpr std::uint32_t kBeside = 0xFF;
  static constexpr std::size_t kSlots = 512;  // of the keys' table: at most half of them taken
  static std::size_t SlotOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> 23; }  // 9 bits
  // The word of pin, or kBeside in the high byte when it does not fit.
  std::uint32_t Word(IntendedPin pin);
  IntendedPin Beside(std::size_t p) const;
  [[gnu::noinline]] void PushBack(IntendedPin pin);

  BlockArray<std::uint32_t> words_;
  std::vector<std::uint32_t> keys_;  // by dense number, the key
  // Open addressing, key -> its dense number: the key in the high bits, the dense number + 1
  // in the low byte, 0 for a free slot.
  std::uint64_t slots_[kSlots] = {};
  std::unordered_map<std::size_t, IntendedPin> beside_;
};

// The report lines of the pins, which never go back: each as its step from the one before in two
// bits (1, 0, or 3 for a blank line and a net's header between), with every 64th line whole and
// the lines after other steps beside, in order (on 100,000 parts from 1.05 MB to 0.4 MB).
class PinLines {
 public:
  void Add(std::int32_t line) {
    // The codes of the steps 0 to 3, two bits each: 1, 0, beside, 2.
    constexpr std::uint64_t kCodes = 0b10'11'00'01;
    std::uint64_t step = static_cast<std::uint64_t>(static_cast<std::int64_t>(line) - last_);
    std::uint64_t code = step < 4 ? kCodes >> (2 * step) & 3 : kBeside;
    if (count_ % 32 == 0 || code == kBeside) [[unlikely]] {
      AddFirstOrWide(line, code);
      return;
    }
    codes_.back() |= code << (2 * (count_ % 32));
    ++count_;
    last_ = line;
  }
  // Requires: pin < the pins added. Quickest for the pin after the one asked last.
  std::int32_t Get(std::size_t pin) const;
  void Clear() { *this = PinLines(); }

 private:
  static constexpr std::size_t kEvery = 64;
  static constexpr std::uint64_t kBeside = 3;  // the code of a line that stands beside
  std::uint64_t Code(std::size_t pin) const { return codes_[pin / 32] >> (2 * (pin % 32)) & 3; }
  // Add for a pin that starts a word of codes or whose step has no code.
  [[gnu::noinline]] void AddFirstOrWide(std::int32_t line, std::uint64_t code);

  std::vector<std::uint64_t> codes_;  // two bits a pin
  std::size_t count_ = 0;
  struct Block {
    std::int32_t line;         // of pin k * kEvery
    std::uint32_t first_wide;  // the first of wide_ after it
  };
  std::vector<Block> blocks_;
  std::vector<std::int32_t> wide_;  // the lines of the pins coded kBeside, in order
  std::int32_t last_ = 0;
  mutable std::size_t asked_ = 0;  // the pin asked last, its line and the next of wide_
  mutable std::int32_t asked_line_ = -1;
  mutable std::size_t asked_wide_ = 0;
};

// A net header without any name: its pins are left out of the script.
struct LeftOutNet {
  std::int32_t line = 0;
  std::size_t pins = 0;
};

// A pin that a pin definition or an answer numbered 0 or less, which no pad is.
struct BelowOnePin {
  std::size_t pin = 0;  // its place among the pins
  std::string name;     // its pin name in the report
};

class IntendedScript {
 public:
  void Clear();

  // The component pass: each component line, in report order.
  void Component(std::int32_t report_line) { component_lines_.push_back(report_line); }
  // After the sort: record i of the parts was component report_index[i].
  void Sorted(std::vector<std::int32_t> report_index) { report_index_ = std::move(report_index); }

  // The placements, in the order written: a Use line, and the next part, record record.
  void Library() { ++use_lines_; }
  void Placed(std::string_view reference, std::int32_t record);
  // Before the placements: makes room for count parts.
  void ReserveParts(std::size_t count) { references_.Reserve(count); }

  // The wire pass, in the order written.
  void Net(std::string_view name, std::int32_t line, bool header_cut);
  void LeftOut(std::int32_t header_line) { left_out_.push_back({header_line, 0}); }
  // A pin line after a header without a name, of pins pads.
  void LeftOutPins(std::size_t pins);
  void Pin(std::string_view reference, std::string_view number, std::int32_t report_line) {
    Pin(ReferenceOf(reference), number, report_line);
  }
  // The same for the reference that ReferenceOf numbered.
  void Pin(std::uint32_t reference, std::string_view number, std::int32_t report_line) {
    pins_.push_back({reference, numbers_.Key(number)});
    pin_lines_.Add(report_line);
  }
  // The pin just given was numbered 0 or less by a pin definition or an answer.
  void BelowOne(std::string_view pin_name) {
    below_one_.push_back({pins_.size() - 1, std::string(pin_name)});
  }

  // The parts, numbered in the order written, and the Use lines before them.
  std::uint32_t PartCount() const { return references_.Count(); }
  std::int32_t UseLines() const { return use_lines_; }
  // Lets go of what only the comparison of the placements needs: the parts' records, their
  // report lines and order, and which part is the first of its reference. The calls below that
  // give those require that they were not let go of.
  void ReleaseParts();
  // Lets go of the index from a reference to its first part (3.1 MB of slots on the
  // 100,000-part board) once the wire pass is done: a script written as meant looks up no
  // reference after it, and the first ReferenceOf or FirstPart after it makes it again.
  void ReleaseReferenceIndex() { references_.ReleaseIndex(); }
  // The record of part i.
  std::int32_t RecordOf(std::size_t part) const { return records_[part]; }
  // Where part i stands in the report's component list (from 1), 0 when unknown.
  std::int32_t PartLine(std::size_t part) const;
  // The place of record i in the report's component list (from 0).
  std::int32_t ReportIndex(std::size_t record) const {
    return record < report_index_.size() ? report_index_[record]
                                         : static_cast<std::int32_t>(record);
  }
  // The first part of a reference, or -1.
  std::int32_t FirstPart(std::string_view reference) const { return references_.Find(reference); }
  std::int32_t FirstPart(const TextIndex::Hashed& reference) const {
    return references_.Find(reference);
  }
  // The reference of part i.
  std::string_view PartReference(std::uint32_t part) const { return references_.Get(part); }
  // Part i is the first of its reference, without a look-up.
  bool FirstOfReference(std::size_t part) const { return first_of_reference_[part]; }

  // A pin's reference: the number of the reference's first part, or PartCount() plus its
  // number among the references that no part has.
  std::uint32_t ReferenceOf(std::string_view reference) {
    return ReferenceOf(TextIndex::HashOf(reference));
  }
  std::uint32_t ReferenceOf(const TextIndex::Hashed& reference);
  // Fetches what a ReferenceOf(reference) soon after will read: the wire pass asks for the pin
  // line after the one it handles.
  void PrefetchReference(const TextIndex::Hashed& reference) const {
    references_.Prefetch(reference);
  }
  // The text of a reference other than a part's.
  std::string_view UnlistedReference(std::uint32_t id) const {
    return unlisted_.Get(id - PartCount());
  }
  std::uint32_t ReferenceCount() const { return PartCount() + unlisted_.Count(); }
  PinNumberKeys& Numbers() { return numbers_; }
  const PinNumberKeys& Numbers() const { return numbers_; }

  const IntendedNets& Nets() const { return nets_; }
  std::string_view NetName(std::size_t net) const { return names_.Get(net); }
  // The pins [FirstPin(k), FirstPin(k + 1)) of net k; k may be Nets().size().
  std::size_t FirstPin(std::size_t net) const {
    return net < nets_.size() ? nets_[net].first_pin : pins_.size();
  }
  IntendedPins& Pins() { return pins_; }
  const IntendedPins& Pins() const { return pins_; }
  std::int32_t PinLine(std::size_t pin) const { return pin_lines_.Get(pin); }
  const std::vector<LeftOutNet>& LeftOutNets() const { return left_out_; }
  const std::vector<BelowOnePin>& BelowOnePins() const { return below_one_; }

 private:
  std::vector<std::int32_t> component_lines_;  // by place in the report
  std::vector<std::int32_t> report_index_;     // by record
  std::vector<std::int32_t> records_;          // by part: its record
  std::int32_t use_lines_ = 0;
  PartReferences references_;  // by part, and each reference's first part
  std::vector<bool> first_of_reference_;  // by part
  NumberedTexts unlisted_;    // references of pins that no part has
  PinNumberKeys numbers_;
  TextBlocks names_;  // by net
  IntendedNets nets_;
  IntendedPins pins_;
  PinLines pin_lines_;
  std::vector<LeftOutNet> left_out_;
  std::vector<BelowOnePin> below_one_;
};

}  // namespace skelvane
