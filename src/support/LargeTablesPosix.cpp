// Large tables on POSIX systems: a mapping of its own, aligned to 2 MiB, that Linux is asked to
// back with transparent huge pages (which it gives, in its "madvise" mode, to such memory only).
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "support/LargeTables.h"

namespace skelvane {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* AllocateTable(std::size_t bytes) {
  if (bytes < kLargeTableBytes) return std::malloc(bytes == 0 ? 1 : bytes);
  std::size_t size = Rounded(bytes);
  // Mapped with a large page to spare, whose head and tail are given back around an aligned
  // stretch: mmap itself promises only the alignment of a small page.
  void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(mapped);
  std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  std::uintptr_t end = start + size + kLargePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* table = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  // Only a hint: where it is refused the table keeps small pages.
  madvise(table, size, MADV_HUGEPAGE);
#endif
  return table;
}

void FreeTable(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes < kLargeTableBytes) {
    std::free(memory);
    return;
  }
  munmap(memory, Rounded(bytes));
}

}  // namespace skelvane
