// The databases a pass rewrites: created as temporaries beside the files they replace, finished
// and queued for the commit at the end of the run, with what the pass added; or, when one cannot
// be, marked as not saved, with why.
#pragma once

#include <string>
#include <string_view>

#include "conversion/DatabaseCommit.h"

namespace skelvane {

struct ConversionState;
class TextWriter;
class UserServices;

// Creates a database for rewriting; logs "Couldn't create " + name when it cannot be. A database
// that the pass could not read (read_ok false) is never rewritten: it is logged the same way, and
// FileProblem says why.
[[nodiscard]] bool CreateDatabase(ConversionState& state, UserServices& services,
                                  const std::string& name, bool read_ok, TextWriter* writer);
// Finishes a database and queues it, with what the pass added, for the commit at the end of the
// run; logs "Couldn't create " + its name when it could not be written.
void FinishDatabase(ConversionState& state, UserServices& services, TextWriter* writer,
                    DatabaseUpdate update);
// Marks the run's answers as not all kept, with the database and why ("cannot be written" when
// reason is empty).
void NotSaved(ConversionState& state, const std::string& name, std::string_view reason);

}  // namespace skelvane
