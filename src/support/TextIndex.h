// A hash index from text to position that looks up by std::string_view without making a string.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skelvane {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Maps a text to the position of its first entry in a chain: emplace keeps the first.
using TextIndex = std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>>;

}  // namespace skelvane
