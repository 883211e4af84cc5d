#pragma once
// The GTK 3 / WebKitGTK platform: the GLib main loop on the main thread, GtkWindows with
// WebKitWebViews, GDK monitors and the pointer, menu bars and the About panel.
#include <memory>

#include "platform/gtk/gtk_platform_state.h"
#include "platform/gtk/gtk_theme.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

class GtkPlatform final : public Platform {
 public:
  // Opens the display (GTK initialisation) on the calling thread, which becomes the main one.
  GtkPlatform();
  ~GtkPlatform() override;

  void run(AppEvents& events) override;
  bool post(std::function<void()> task) override;
  void quit() override;

  Result<std::unique_ptr<Window>> create_window(const WindowSpec& spec,
                                                WindowEvents& events) override;

  std::vector<Screen> screens() const override;
  Point cursor_position() const override;

  void set_app_menu(const AppMenu& menu) override;
  void show_about(const AboutInfo& about) override;

 private:
  std::shared_ptr<PlatformState> state_ = std::make_shared<PlatformState>();
  std::unique_ptr<ThemeWatcher> theme_watcher_;
};

}  // namespace zelvar::platform::gtk
