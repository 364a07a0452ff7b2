/*
 * Checks the fragment AppendFlowTrace adds to a JSON line: shown screens by field name, then the
 * text of shown labels keyed by path, both following what the flow shows at that moment.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "game/flow/FlowTrace.h"

namespace {

using flowtest::FlowFixture;

std::string Trace(engine::Scene& scene) {
  // The fragment starts with a comma, so a member must already stand before it, and the closing
  // brace is left to the caller.
  std::string line = "{\"frame\":0";
  game::AppendFlowTrace(scene, line);
  return line + "}";
}

TEST_F(FlowFixture, TraceListsShownScreensInFieldOrderAndShownLabelsByPath) {
  Frame();
  flow->_TimeLabel->SetText("01:02:03");
  // The quotes and the newline must come out escaped, or the JSON would break.
  flow->_DistanceLabel->SetText("say \"hi\"\n");
  EXPECT_EQ(Trace(scene),
            "{\"frame\":0,\"screens\":[\"_GameScreen1\",\"_GameScreen2\"],"
            "\"labels\":{\"GameScreen2/Time\":\"01:02:03\",\"GameScreen2/Distance\":\"say \\\"hi\\\"\\n\"}}");

  // A disabled label is not drawn; a hidden screen hides the labels below it.
  flow->_DistanceLabel->SetEnabled(false);
  EXPECT_EQ(
      Trace(scene),
      "{\"frame\":0,\"screens\":[\"_GameScreen1\",\"_GameScreen2\"],\"labels\":{\"GameScreen2/Time\":\"01:02:03\"}}");
  flow->PausePressed();
  EXPECT_EQ(Trace(scene), "{\"frame\":0,\"screens\":[\"_PausedScreen\"],\"labels\":{}}");
}

TEST(FlowTrace, SceneWithoutAFlowControllerHasNoScreens) {
  engine::Scene scene;
  std::string line;
  game::AppendFlowTrace(scene, line);
  EXPECT_EQ(line, ",\"screens\":[],\"labels\":{}");
}

}  // namespace
