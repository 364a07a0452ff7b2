// An outside page opened from a button: named as a player knows it, and said on the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/UrlOpener.h"
#include "engine/ui/Notice.h"
#include "game/frontend/PageOpener.h"

namespace {

TEST(PageOpener, NamesStorePagesByTheirStoreAndWebPagesByTheirHost) {
  struct Case {
    const char* address;
    const char* name;
  };
  const Case cases[] = {
      {"market://details?id=com.example.quad", "the Google Play store"},
      {"https://play.google.com/store/apps/dev?id=1", "the Google Play store"},
      {"itms-apps://itunes.apple.com/app/id1", "the App Store"},
      {"https://apps.apple.com/app/id1", "the App Store"},
      {"amzn://apps/android?s=example", "the Amazon Appstore"},
      {"ms-windows-store://pdp/?productid=1", "the Windows store"},
      {"https://www.example.com/games?x=1", "www.example.com"},
      {"http://example.org", "example.org"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::PageName(c.address), c.name) << c.address;
}

TEST(PageOpener, SaysOpeningWhenHandedOnAndNoBrowserWhenThereIsNoOpener) {
  engine::Log::SetStderr(false);
  engine::Scene scene;
  scene.RunFrame(0.02);  // a current scene for the notice
  engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
  EXPECT_TRUE(game::OpenPage("market://details?id=com.example.quad"));
  EXPECT_EQ(engine::Notice::Shown(), "Opening the Google Play store in your browser");
  EXPECT_FALSE(game::OpenPage("")) << "an edition without the page";
  EXPECT_EQ(engine::Notice::Shown(), "Opening the Google Play store in your browser") << "and nothing said";

  // A system without the desktop's opener program: nothing to hand the page to.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  engine::UrlOpener::SetMode(engine::UrlOpenMode::System);
  EXPECT_FALSE(game::OpenPage("https://www.example.com/"));
  EXPECT_EQ(engine::Notice::Shown(), "No web browser found");
  setenv("PATH", path.c_str(), 1);
  engine::Log::SetStderr(true);
}

}  // namespace
