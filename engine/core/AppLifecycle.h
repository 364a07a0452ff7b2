#pragma once
// What phone and tablet systems tell an app about its life, as SDL delivers it (or an input
// script's `background`, `foreground` and `lowmemory` verbs): the app goes to the background
// (another app in front, the screen locked), comes back, runs short of memory, or is being
// closed. The scene hands each event, at the start of the frame that latches it, to every
// listener: the game pauses, caches that can be rebuilt are dropped, the progress store saves.
// Main thread only.
//
//   const auto id = engine::AppLifecycle::AddListener(engine::AppLifecycle::kOrderGame,
//                                                     [](engine::AppEvent e) { ... });
//   ...
//   engine::AppLifecycle::RemoveListener(id);

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

enum class AppEvent : uint8_t { EnterBackground, EnterForeground, LowMemory, Terminating };

/// "background", "foreground", "low memory", "terminating".
std::string_view AppEventName(AppEvent event);

namespace AppLifecycle {

using ListenerId = int;

/// Listeners run in ascending order, and in the order added within one order: the game reacts
/// first, then caches are dropped, then the store saves what the others changed.
inline constexpr int kOrderGame = 0;
inline constexpr int kOrderCaches = 50;
inline constexpr int kOrderStore = 100;

ListenerId AddListener(int order, std::function<void(AppEvent)> listener);
/// Removing an unknown or already removed id does nothing.
void RemoveListener(ListenerId id);

/// Delivers an event to every listener, after one "[app] ..." log line. Going to the background
/// while already there, or coming back while in front, is not news and does nothing. A listener
/// may add or remove listeners; those added wait for the next event.
void Send(AppEvent event);

/// Between a background event and the next foreground one: nothing is drawn or presented.
bool InBackground();
/// Back in front without telling anyone (tests that end in the background).
void Reset();

}  // namespace AppLifecycle
}  // namespace engine
