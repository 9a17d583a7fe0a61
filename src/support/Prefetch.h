// A hint to the processor: fetch the memory at an address into the cache, for a read a little
// later. On a big board the passes' tables no longer fit the caches, and a look-up whose place
// is known a line ahead need not wait for memory.
#pragma once

namespace skelvane {

// Changes nothing; does nothing where the compiler has no such hint (MSVC).
inline void PrefetchAddress(const void* address) {
#if defined(__GNUC__)
  // Without the empty asm GCC 12 dropped a prefetch whose address came from a hash.
  asm volatile("" : "+r"(address));
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace skelvane
