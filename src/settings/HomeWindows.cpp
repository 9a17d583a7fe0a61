// The user's home folder on Windows: the profile folder.
#include "settings/Home.h"

#include <cstdlib>

namespace skelvane {

std::string UserHomeFromDatabase() {
  const char* profile = std::getenv("USERPROFILE");
  return profile == nullptr ? std::string() : std::string(profile);
}

}  // namespace skelvane
