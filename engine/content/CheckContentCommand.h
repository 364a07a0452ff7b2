#pragma once
// `ridgerun check-content [DIR]`: reads every content file under DIR (default "content") the
// way the game would, and prints every fault.

#include <ostream>
#include <string>

namespace engine {

/// Checks the content folder `dir` ("" means "content"): its project.json first, then every
/// template and scene file found through the project's search folders. Prints each fault to
/// `err` as "file:line:column: object: message" and a summary to `out`. Returns 0 when there is
/// no fault, 1 when there is one, 2 when `dir` is not a folder.
int RunCheckContentCommand(const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace engine
