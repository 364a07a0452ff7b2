// The menus through the ridgerun program itself, as a player who scripts sees them: scripted
// clicks on buttons by path, and the interface tree dumped at a moment of the run.

#include <gtest/gtest.h>

#include <string>

#include "support/RunRidgerun.h"

namespace {

using testsupport::ReadAll;
using testsupport::RunRidgerunIn;
using testsupport::TempDir;

TEST(DumpUi, WritesTheInterfaceTreeAtTheMomentAskedAndFailsWhenTheRunEndsFirst) {
  TempDir dir("ridgerun-dump-ui");
  const auto ok = RunRidgerunIn(dir.Path(), {"--headless", "--seconds", "0.5", "--dump-ui", "ui.json", "--at", "0.2"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  const std::string dump = ReadAll(dir / "ui.json");
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.front(), '[');
  EXPECT_NE(dump.find("\"path\":\"Canvas\""), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("\"colour\":["), std::string::npos);
  EXPECT_NE(dump.find("{\"path\":\"Canvas/MainMenu\",\"active\":true,"), std::string::npos);

  const auto late =
      RunRidgerunIn(dir.Path(), {"--headless", "--seconds", "0.2", "--dump-ui", "late.json", "--at", "1"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("no interface dump was written to late.json"), std::string::npos) << late.err;
}

}  // namespace
