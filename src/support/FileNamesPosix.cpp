// The file names' platform part on POSIX.
#include "support/FileNames.h"

namespace skelvane {

char PlatformSeparator() { return '/'; }

}  // namespace skelvane
