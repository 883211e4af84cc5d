#pragma once
// The desktop's light/dark appearance as GTK sees it, and a watcher for its changes.
#include <gtk/gtk.h>

#include <functional>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

// Dark when the application prefers the dark variant or the theme itself is a dark one
// (by the naming convention of themes: "Adwaita-dark", "Yaru-dark", "Theme:dark").
Theme current_theme();

// Calls `changed` on the main thread whenever the appearance flips. Disconnects on destruction.
class ThemeWatcher {
 public:
  explicit ThemeWatcher(std::function<void(Theme)> changed);
  ~ThemeWatcher();
  ThemeWatcher(const ThemeWatcher&) = delete;
  ThemeWatcher& operator=(const ThemeWatcher&) = delete;

 private:
  static void on_setting_changed(GObject*, GParamSpec*, gpointer self);

  std::function<void(Theme)> changed_;
  GtkSettings* settings_ = nullptr;
  Theme last_ = Theme::Light;
};

}  // namespace zelvar::platform::gtk
