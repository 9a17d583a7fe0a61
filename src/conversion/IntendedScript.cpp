/*
 * Gathers parts, nets and pins as compact numbers while a script is written, and gives them back
 * for comparison. Placed numbers the parts, Net opens a net at the current end of the pins, and
 * the pins that follow belong to it until the next Net. The parts must all be placed before a pin
 * names a reference that no part has, because such references are numbered from PartCount() on.
 */
#include "conversion/IntendedScript.h"

#include <algorithm>
#include <cstring>

namespace skelvane {

std::uint32_t NumberedTexts::Add(std::string_view text) {
  std::uint32_t number = Count();
  if (!index_.Add(text, static_cast<std::int32_t>(number))) {
    return static_cast<std::uint32_t>(index_.Find(text));
  }
  bytes_ += text;
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return number;
}

void TextBlocks::Add(std::string_view text) {
  constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kBlockBits;
  // A block holds up to kBlockSize - 1 bytes, so that every start has an offset in its block.
  if (blocks_.empty() || fill_.back() + text.size() >= kBlockSize) {
    blocks_.emplace_back(new char[kBlockSize]);
    fill_.push_back(0);
  }
  std::uint32_t block = static_cast<std::uint32_t>(blocks_.size() - 1);
  if (!text.empty()) std::memcpy(blocks_.back().get() + fill_.back(), text.data(), text.size());
  // Offset 5 in block 2 gives 2 << 16 | 5 = 131077.
  starts_.push_back(block << kBlockBits | fill_.back());
  fill_.back() += static_cast<std::uint32_t>(text.size());
}

bool PartReferences::Add(std::string_view reference) {
  bool first = first_.Add(reference, static_cast<std::int32_t>(Count()));
  texts_.Add(reference);
  return first;
}

std::int32_t PartReferences::FindAfterRelease(std::string_view reference) const {
  // Cleared so that a later Find of an unknown reference does not build the index again.
  released_ = false;
  // Added in placing order, so a repeated reference keeps its first part.
  for (std::uint32_t i = 0; i < Count(); ++i) {
    first_.Add(texts_.Get(i), static_cast<std::int32_t>(i));
  }
  return first_.Find(reference);
}

std::string_view PinNumberKeys::Text(std::uint32_t key, std::string* buffer) const {
  if (key & kLong) return long_.Get(key & ~kLong);
  buffer->clear();
  // The lowest byte comes first: 0x02003141 has size 2 and bytes 0x41, 0x31, which spell A1.
  for (std::uint32_t i = 0; i < key >> 24; ++i) {
    *buffer += static_cast<char>((key >> (8 * i)) & 0xFFu);
  }
  return *buffer;
}

std::uint32_t IntendedPins::Word(IntendedPin pin) {
  constexpr std::uint32_t kBesideWord = kBeside << kReferenceBits;
  // Tested before the key, so a pin that stands beside for its reference takes no dense number.
  if (pin.reference > kReferenceMask) return kBesideWord;
  std::size_t slot = SlotOf(pin.number);
  // Ends at a free slot at the latest, since at most 255 of the 512 slots are taken.
  for (;; slot = (slot + 1) & (kSlots - 1)) {
    if ((slots_[slot] & 0xFF) == 0) break;
    if ((slots_[slot] >> 8) == pin.number) {
      return static_cast<std::uint32_t>((slots_[slot] & 0xFF) - 1) << kReferenceBits |
             pin.reference;
    }
  }
  // Dense numbers run from 0 to 254, since 255 in the high byte marks a pin beside; with the 1
  // added they still fit the slot's low byte.
  if (keys_.size() == kBeside) return kBesideWord;
  std::uint32_t number = static_cast<std::uint32_t>(keys_.size());
  keys_.push_back(pin.number);
  slots_[slot] = std::uint64_t{pin.number} << 8 | (number + 1);
  return number << kReferenceBits | pin.reference;
}

IntendedPin IntendedPins::Beside(std::size_t p) const { return beside_.at(p); }

void IntendedPins::PushBack(IntendedPin pin) {
  std::uint32_t word = Word(pin);
  // The word is not pushed yet, so words_.size() is this pin's place.
  if ((word >> kReferenceBits) == kBeside) beside_.emplace(words_.size(), pin);
  words_.push_back(word);
}

void IntendedPins::Set(std::size_t p, IntendedPin pin) {
  std::uint32_t word = Word(pin);
  if ((words_[p] >> kReferenceBits) == kBeside) beside_.erase(p);
  if ((word >> kReferenceBits) == kBeside) beside_[p] = pin;
  words_[p] = word;
}

void PinLines::AddFirstOrWide(std::int32_t line, std::uint64_t code) {
  std::size_t pin = count_++;
  if (pin % 32 == 0) codes_.push_back(0);
  if (pin % kEvery == 0) {
    // Get starts at this whole line and never reads this pin's code, so even a wide step adds
    // nothing to wide_ here.
    blocks_.push_back({line, static_cast<std::uint32_t>(wide_.size())});
    code = 0;
  } else if (code == kBeside) {
    wide_.push_back(line);
  }
  codes_.back() |= code << (2 * (pin % 32));
  last_ = line;
}

std::int32_t PinLines::Get(std::size_t pin) const {
  const Block& block = blocks_[pin / kEvery];
  std::size_t from = pin / kEvery * kEvery;
  std::int32_t line = block.line;
  std::size_t wide = block.first_wide;
  // Resumes from the pin asked last if it lies in the same block and not after pin: 70 after 68
  // decodes two steps, 66 after 70 starts again at 64.
  if (asked_line_ >= 0 && asked_ <= pin && asked_ >= from) {
    from = asked_;
    line = asked_line_;
    wide = asked_wide_;
  }
  static constexpr std::int32_t kSteps[] = {1, 0, 3};
  for (std::size_t p = from + 1; p <= pin; ++p) {
    std::uint64_t code = Code(p);
    line = code == kBeside ? wide_[wide++] : line + kSteps[code];
  }
  asked_ = pin;
  asked_line_ = line;
  asked_wide_ = wide;
  return line;
}

void IntendedScript::Clear() { *this = IntendedScript(); }

void IntendedScript::ReleaseParts() {
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<std::int32_t>().swap(component_lines_);
  std::vector<std::int32_t>().swap(report_index_);
  std::vector<std::int32_t>().swap(records_);
  std::vector<bool>().swap(first_of_reference_);
}

std::int32_t IntendedScript::PartLine(std::size_t part) const {
  std::size_t index =
      static_cast<std::size_t>(ReportIndex(static_cast<std::size_t>(RecordOf(part))));
  return index < component_lines_.size() ? component_lines_[index] : 0;
}

void IntendedScript::Placed(std::string_view reference, std::int32_t record) {
  bool first = references_.Add(reference);
  first_of_reference_.push_back(first);
  records_.push_back(record);
}

void IntendedScript::Net(std::string_view name, std::int32_t line, bool header_cut) {
  IntendedNet net;
  net.first_pin = static_cast<std::uint32_t>(pins_.size());
  net.line = static_cast<std::uint32_t>(std::max(line, 0)) & 0x7FFFFFFFu;
  net.cut = header_cut ? 1 : 0;
  names_.Add(name);
  nets_.push_back(net);
}

void IntendedScript::LeftOutPins(std::size_t pins) {
  if (!left_out_.empty()) left_out_.back().pins += pins;
}

std::uint32_t IntendedScript::ReferenceOf(const TextIndex::Hashed& reference) {
  std::int32_t part = references_.Find(reference);
  if (part >= 0) return static_cast<std::uint32_t>(part);
  // With 100 parts, the third such reference gets 102.
  return PartCount() + unlisted_.Add(reference.text);
}

}  // namespace skelvane
