// The user's home folder from the POSIX user database.
#include "settings/Home.h"

#include <pwd.h>
#include <unistd.h>

namespace skelvane {

std::string UserHomeFromDatabase() {
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr) return {};
  return entry->pw_dir;
}

}  // namespace skelvane
