#pragma once
// Runs worth keeping, from the command line: `export-run` writes a level's best run to a run file
// (game/runs/RunFile.h), `--race FILE` races one as the ghost, and `replay FILE` plays one back
// (game/records/RunReplay.h) with the chase camera, pause, slow motion and a free camera, ending
// on its finish time.

#include <iosfwd>
#include <optional>
#include <string>

#include "app/Options.h"
#include "game/ghost/PlayButton.h"

namespace ridgerun {

/// `ridgerun export-run --level N [--edition E] [--data-dir DIR] FILE`. Reads the edition's store
/// without changing it. Returns the exit status: 0; 1 when there is no best run to export, the
/// store cannot be read or the file cannot be written; 2 for a data folder that cannot be used.
int RunExportRun(const Options& options, std::ostream& out, std::ostream& err);

/// Reads the run file of `--race` or `replay` and checks that it belongs here: `options`' edition
/// (replay takes the file's own edition unless --edition names another) and level (--race without
/// a level rides the file's). Sets `options`' edition and level to the run's. nullopt with one
/// line in `error` naming the file and the problem.
std::optional<game::PlayButton::RaceRun> ReadRunToPlay(Options& options, std::string& error);

}  // namespace ridgerun
