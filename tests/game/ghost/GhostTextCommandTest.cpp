/*
 * Feeds recording text to the command through in-memory streams and checks exit code, output and
 * error text together: readable text comes back in stored form with code 0, unreadable text gives
 * code 2, one error line and no output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "game/ghost/GhostTextCommand.h"

using game::RunGhostTextCommand;

namespace {

struct CommandRun {
  int code;
  std::string out, err;
};

CommandRun Ghost(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = RunGhostTextCommand(in, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace

TEST(GhostTextCommand, WritesAReadableTextBackInItsStoredForm) {
  const CommandRun r = Ghost(
      "{ \"frames\": [ { \"inputs\": [ {\"inputName\": \"caf\u00e9\", \"axisValue\": 1, \"isAxis\": true} ] } ],\n"
      "  \"frameRate\": 30 }\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, R"({"frameRate":30,"frames":[{"recordTime":0.0,"inputs":[{"inputName":"caf\u00E9","isAxis":true,)"
                   R"("mouseButtonNum":-1,"buttonState":false,"axisValue":1.0}],"syncedProperties":[]}]})"
                   "\n");
}

TEST(GhostTextCommand, ATextThatDoesNotReadGivesOneLineAndCodeTwo) {
  struct Case {
    std::string input;
    const char* err;
  };
  // Columns count from 1: the bad frameRate is reported where its value starts, at 14, the unknown
  // key just past its closing quote, at 22. That key's newline must stay escaped, or the message
  // would split into two lines.
  const Case cases[] = {
      {R"({"frameRate":30.0})",
       "ghost-text: the recording text does not read: line 1, column 14: frameRate must be a whole number that fits "
       "in 32 bits, not 30.0\n"},
      {"{\"frames\":[{\"sp\\need\":1}]}",
       "ghost-text: the recording text does not read: line 1, column 22: unknown key \"sp\\need\" in frames[0]; a "
       "frame has recordTime, inputs and syncedProperties\n"},
      {"",
       "ghost-text: the recording text does not read: line 1, column 1: not well-formed JSON: The document is "
       "empty.\n"},
      {"{\"frameRate\":60,\n\"frames\":[{}",
       "ghost-text: the recording text does not read: line 2, column 13: not "
       "well-formed JSON: Missing a comma or ']' after an array element.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const CommandRun r = Ghost(c.input);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}
