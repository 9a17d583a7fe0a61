// Memory for the large tables that the passes read at random places (the index slots of a big
// board's references, for one). On a board of a million parts such a table spans thousands of
// 4 KiB pages, more than the processor's translation buffer holds, so nearly every look-up walks
// the page tables first. Where the system offers it, a table of kLargeTableBytes or more is
// given memory in 2 MiB pages instead; a smaller one, and one on other systems, is plain memory.
#pragma once

#include <cstddef>
#include <new>

namespace skelvane {

// From this size on a table asks for large pages.
inline constexpr std::size_t kLargeTableBytes = 4u << 20;

// Memory of bytes for a table, or nullptr when the system gives none.
void* AllocateTable(std::size_t bytes);
// Gives back memory from AllocateTable of the same bytes.
void FreeTable(void* memory, std::size_t bytes);

// An allocator for a standard container that holds such a table.
template <typename T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <typename U>
  TableAllocator(const TableAllocator<U>&) {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* memory = AllocateTable(count * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t count) { FreeTable(memory, count * sizeof(T)); }
  template <typename U>
  bool operator==(const TableAllocator<U>&) const {
    return true;
  }
};

}  // namespace skelvane
