// Large tables on Windows: plain memory. Its large pages need a privilege that a user's account
// does not hold by default, so a table keeps the small pages there.
#include <cstdlib>

#include "support/LargeTables.h"

namespace skelvane {

void* AllocateTable(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void FreeTable(void* memory, std::size_t /*bytes*/) { std::free(memory); }

}  // namespace skelvane
