#pragma once
// What the platform and its windows share: the main queue, the application's listener, the
// installed menu bar and the loop. Windows keep it alive, so a window outliving the platform
// object (at exit) still finds it.
#include <glib.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/gtk/gtk_main_queue.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

class WindowCore;

struct PlatformState {
  PlatformState();
  ~PlatformState();
  PlatformState(const PlatformState&) = delete;
  PlatformState& operator=(const PlatformState&) = delete;

  std::shared_ptr<MainQueue> queue = MainQueue::create();
  bool display_open = false;
  AppEvents* app_events = nullptr;  // while run() runs
  std::optional<AppMenu> app_menu;
  GMainLoop* loop = nullptr;
  bool quit_requested = false;

  // Windows that exist, oldest first (main thread).
  std::vector<std::weak_ptr<WindowCore>> windows;
  std::vector<std::shared_ptr<WindowCore>> live_windows();

  void quit();
  // Quit from the menu: the application hears it first, nobody can cancel.
  void terminate();
};

}  // namespace zelvar::platform::gtk
