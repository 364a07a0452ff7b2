/*
 * Checks how app events reach listeners: in which order, which repeats are dropped, and what
 * happens when listeners are removed in the middle of a send. Listeners and the background state
 * belong to the whole program, not to an object, so a test must leave none behind. The Listening
 * helper sees to this in its destructor; in the last test the first listener removes both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

struct Listening {
  std::vector<std::string> heard;
  std::vector<AppLifecycle::ListenerId> ids;
  void Listen(int order, const std::string& who) {
    // The callback holds `this`, so a Listening must stay where it is while registered.
    ids.push_back(AppLifecycle::AddListener(
        order, [this, who](AppEvent e) { heard.push_back(who + ":" + std::string(AppEventName(e))); }));
  }
  ~Listening() {
    for (auto id : ids) AppLifecycle::RemoveListener(id);
    AppLifecycle::Reset();
  }
};

}  // namespace

TEST(AppLifecycle, ListenersHearEventsByOrderThenByArrival) {
  Listening l;
  LogCapture log;
  // Added in another order than they are heard; fonts and sounds share an order and keep their
  // arrival.
  l.Listen(AppLifecycle::kOrderStore, "store");
  l.Listen(AppLifecycle::kOrderGame, "game");
  l.Listen(AppLifecycle::kOrderCaches, "fonts");
  l.Listen(AppLifecycle::kOrderCaches, "sounds");
  AppLifecycle::Send(AppEvent::EnterBackground);
  EXPECT_TRUE(AppLifecycle::InBackground());
  EXPECT_EQ(l.heard,
            (std::vector<std::string>{"game:background", "fonts:background", "sounds:background", "store:background"}));
  EXPECT_TRUE(log.Contains("[app] background"));
}

TEST(AppLifecycle, GoingWhereTheAppAlreadyIsIsNotNews) {
  Listening l;
  l.Listen(0, "a");
  AppLifecycle::Send(AppEvent::EnterForeground);  // in front already
  AppLifecycle::Send(AppEvent::EnterBackground);
  AppLifecycle::Send(AppEvent::EnterBackground);  // a second warning
  AppLifecycle::Send(AppEvent::LowMemory);
  AppLifecycle::Send(AppEvent::LowMemory);  // each low-memory warning counts
  AppLifecycle::Send(AppEvent::EnterForeground);
  EXPECT_FALSE(AppLifecycle::InBackground());
  EXPECT_EQ(l.heard, (std::vector<std::string>{"a:background", "a:low memory", "a:low memory", "a:foreground"}));
}

TEST(AppLifecycle, AListenerMayRemoveItselfAndOthersWhileHearing) {
  std::vector<int> heard;
  // Declared ahead because the first callback refers to it; its real value is set before anything
  // is sent.
  AppLifecycle::ListenerId second = 0;
  const AppLifecycle::ListenerId first = AppLifecycle::AddListener(0, [&](AppEvent) {
    heard.push_back(1);
    AppLifecycle::RemoveListener(first);
    AppLifecycle::RemoveListener(second);
  });
  second = AppLifecycle::AddListener(0, [&](AppEvent) { heard.push_back(2); });
  // Listener 1 runs and removes listener 2 before its turn, so 2 is skipped even in this send; the
  // next send finds neither.
  AppLifecycle::Send(AppEvent::LowMemory);
  AppLifecycle::Send(AppEvent::LowMemory);
  EXPECT_EQ(heard, std::vector<int>{1});
}
