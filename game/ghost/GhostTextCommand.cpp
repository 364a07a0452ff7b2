/*
 * Parses the whole input before writing anything, so a text that does not read leaves the output
 * empty.
 */
#include "game/ghost/GhostTextCommand.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#include "engine/core/FileText.h"
#include "game/ghost/RecordingText.h"

namespace game {

int RunGhostTextCommand(std::istream& in, std::ostream& out, std::ostream& err) {
  std::string text, why;
  if (!engine::ReadStreamText(in, kMaxRecordingTextBytes, text, why)) {
    err << "ghost-text: cannot read the recording text from standard input: " << why << "\n";
    // A stream gone bad is a read failure and gives 1; otherwise the text itself was refused, as
    // with a parse error.
    return in.bad() ? 1 : 2;
  }
  RecordingTextError error;
  const std::optional<Recording> recording = TextToRecording(text, &error);
  if (!recording) {
    err << "ghost-text: the recording text does not read: " << error.ToString() << '\n';
    return 2;
  }
  std::string written = RecordingToText(*recording);
  written.push_back('\n');
  out.write(written.data(), static_cast<std::streamsize>(written.size()));
  // Flushing first lets the test below see a write error.
  out.flush();
  if (!out) {
    err << "ghost-text: cannot write the recording text to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace game
