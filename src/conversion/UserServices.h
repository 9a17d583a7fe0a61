// The services through which a conversion reaches its user: the progress log, the debug log and
// the prompt. The window and the batch mode each implement them; the conversion never knows which
// one runs it.
#pragma once

#include <string_view>

#include "support/ShortText.h"

namespace skelvane {

class UserServices {
 public:
  virtual ~UserServices() = default;

  // Appends a line to the progress log.
  virtual void Log(std::string_view text) = 0;
  // Appends a line to the debug log (the pin trail, the saving of pin definitions).
  virtual void DebugLog(std::string_view text) = 0;
  // Empties the debug log.
  virtual void ClearDebug() = 0;
  // Shows a modal one-line prompt. Sets *answer to the text typed, or to the empty text when the
  // prompt was cancelled, and returns true; returns false when the user stops the conversion.
  [[nodiscard]] virtual bool AskText(const ShortText& caption, const ShortText& prompt,
                                     ShortText* answer) = 0;
  // Says why a file could not be used, right after the log line that names it (a database that
  // exists but cannot be read, and so is left as it is).
  virtual void FileProblem(std::string_view path, std::string_view reason) {
    (void)path;
    (void)reason;
  }
};

}  // namespace skelvane
