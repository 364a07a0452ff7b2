/*
 * Keeps one process-wide list of listeners and passes application events to them in ascending
 * order. Send also tracks whether the application is in the background, and drops a background or
 * foreground event that would not change that.
 */
#include "engine/core/AppLifecycle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Listener {
  AppLifecycle::ListenerId id;
  int order;
  std::function<void(AppEvent)> fn;
};

struct State {
  std::vector<Listener> listeners;  // sorted by order, then by id
  AppLifecycle::ListenerId nextId = 1;
  bool background = false;
};

// Never destroyed: caches held by other statics remove themselves during exit.
State& Lifecycle() {
  static State* state = new State();
  return *state;
}

}  // namespace

std::string_view AppEventName(AppEvent event) {
  switch (event) {
    case AppEvent::EnterBackground:
      return "background";
    case AppEvent::EnterForeground:
      return "foreground";
    case AppEvent::LowMemory:
      return "low memory";
    case AppEvent::Terminating:
      return "terminating";
  }
  return "?";
}

namespace AppLifecycle {

ListenerId AddListener(int order, std::function<void(AppEvent)> listener) {
  State& s = Lifecycle();
  const ListenerId id = s.nextId++;
  // upper_bound places a newcomer after those of equal order. With orders 0, 10, 10 present, a new
  // 10 goes last and a 5 goes second; as ids only grow, equal orders run in order of registration.
  const auto at = std::upper_bound(s.listeners.begin(), s.listeners.end(), order,
                                   [](int o, const Listener& l) { return o < l.order; });
  s.listeners.insert(at, Listener{id, order, std::move(listener)});
  return id;
}

void RemoveListener(ListenerId id) {
  std::erase_if(Lifecycle().listeners, [id](const Listener& l) { return l.id == id; });
}

void Send(AppEvent event) {
  State& s = Lifecycle();
  if (event == AppEvent::EnterBackground) {
    if (s.background) return;
    // Set before the listeners run, so InBackground() already gives the new state inside them.
    s.background = true;
  } else if (event == AppEvent::EnterForeground) {
    if (!s.background) return;
    s.background = false;
  }
  Log::Write(LogLevel::Info, "[app] " + std::string(AppEventName(event)));
  // Walk by id so that listeners may add or remove listeners while they run.
  std::vector<ListenerId> ids;
  ids.reserve(s.listeners.size());
  for (const Listener& l : s.listeners) ids.push_back(l.id);
  for (ListenerId id : ids) {
    // Looked up afresh each time, since an earlier listener may have changed the vector. One
    // removed meanwhile is skipped, and one added during this event is first called for the next.
    auto it = std::find_if(s.listeners.begin(), s.listeners.end(), [id](const Listener& l) { return l.id == id; });
    if (it == s.listeners.end()) continue;
    const std::function<void(AppEvent)> fn = it->fn;  // a copy: the listener may remove itself
    fn(event);
  }
}

bool InBackground() { return Lifecycle().background; }

// Clears the background flag only: listeners stay registered and no event is sent.
void Reset() { Lifecycle().background = false; }

}  // namespace AppLifecycle
}  // namespace engine
