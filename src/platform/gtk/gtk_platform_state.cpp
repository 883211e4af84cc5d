/*
 * Implements the shared platform state: the constructor creates the GLib main loop and the
 * destructor releases it. live_windows first prunes expired entries, then returns strong
 * references. terminate notifies the application once, and then quit stops the queue's draining
 * and the loop.
 */
#include "platform/gtk/gtk_platform_state.h"

#include <algorithm>

namespace zelvar::platform::gtk {

PlatformState::PlatformState() : loop(g_main_loop_new(nullptr, FALSE)) {}

PlatformState::~PlatformState() { g_main_loop_unref(loop); }

std::vector<std::shared_ptr<WindowCore>> PlatformState::live_windows() {
  std::erase_if(windows, [](const std::weak_ptr<WindowCore>& w) { return w.expired(); });
  std::vector<std::shared_ptr<WindowCore>> live;
  for (const auto& window : windows) {
    if (auto strong = window.lock()) live.push_back(std::move(strong));
  }
  return live;
}

void PlatformState::quit() {
  quit_requested = true;
  queue->stop_draining();
  g_main_loop_quit(loop);
}

void PlatformState::terminate() {
  // quit() sets quit_requested, so a repeated terminate, or one after quit, neither notifies the
  // application again nor stops a second time.
  if (quit_requested) return;
  if (app_events) app_events->on_terminate();
  quit();
}

}  // namespace zelvar::platform::gtk
