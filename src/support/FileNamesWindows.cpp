// The file names' platform part on Windows.
#include "support/FileNames.h"

namespace skelvane {

char PlatformSeparator() { return '\\'; }

}  // namespace skelvane
