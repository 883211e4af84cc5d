/*
 * Implements the Platform interface on GTK: the constructor opens the display, run drives the GLib
 * main loop, and windows, screens, the pointer, menus and the About dialog go to GTK helpers.
 * Every method works on one shared PlatformState. Callbacks reach it through a weak or copied
 * shared pointer, so late callbacks never touch a freed state.
 */
#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_about.h"
#include "platform/gtk/gtk_screens.h"
#include "platform/gtk/gtk_window.h"

namespace zelvar::platform {

std::unique_ptr<Platform> make_default_platform() { return std::make_unique<gtk::GtkPlatform>(); }

}  // namespace zelvar::platform

namespace zelvar::platform::gtk {

GtkPlatform::GtkPlatform() {
  // Without a display the theme watcher is never made, and the outcome stays in display_open for
  // later calls.
  state_->display_open = gtk_init_check(nullptr, nullptr);
  if (!state_->display_open) return;
  // Weak, so a theme change after the platform is gone does nothing.
  std::weak_ptr<PlatformState> state = state_;
  theme_watcher_ = std::make_unique<ThemeWatcher>([state](Theme theme) {
    if (auto shared = state.lock()) {
      for (const auto& window : shared->live_windows()) window->notify_theme(theme);
    }
  });
}

GtkPlatform::~GtkPlatform() = default;

void GtkPlatform::run(AppEvents& events) {
  state_->app_events = &events;
  // "Ready" is the first thing the running loop does.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto& state = *static_cast<std::shared_ptr<PlatformState>*>(data);
        if (state->app_events && !state->quit_requested) state->app_events->on_ready();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<PlatformState>(state_),
      [](gpointer data) { delete static_cast<std::shared_ptr<PlatformState>*>(data); });
  // A quit requested before run skips the loop entirely.
  if (!state_->quit_requested) g_main_loop_run(state_->loop);
  state_->app_events = nullptr;
  // Closing after the loop destroys tasks that never ran and refuses later posts.
  state_->queue->close();
}

bool GtkPlatform::post(std::function<void()> task) { return state_->queue->post(std::move(task)); }

void GtkPlatform::quit() { state_->quit(); }

Result<std::unique_ptr<Window>> GtkPlatform::create_window(const WindowSpec& spec,
                                                           WindowEvents& events) {
  auto core = WindowCore::create(spec, events, state_);
  if (!core) return std::move(core).take_error();
  return std::unique_ptr<Window>(std::make_unique<GtkPlatformWindow>(std::move(core).value()));
}

std::vector<Screen> GtkPlatform::screens() const { return list_screens(); }

Point GtkPlatform::cursor_position() const { return pointer_position(); }

void GtkPlatform::set_app_menu(const AppMenu& menu) {
  state_->app_menu = menu;
  for (const auto& window : state_->live_windows()) window->refresh_menu_bar();
}

void GtkPlatform::show_about(const AboutInfo& about) {
  GtkWindow* parent = nullptr;
  for (const auto& window : state_->live_windows()) {
    GtkWindow* candidate = window->gtk_window();
    // The last active window wins; with none active, the first window that has a GtkWindow is
    // used, and with none at all the dialog has no parent.
    if (candidate && (!parent || gtk_window_is_active(candidate))) parent = candidate;
  }
  show_about_dialog(about, parent);
}

}  // namespace zelvar::platform::gtk
