/*
 * Decides light or dark from two GTK settings and reports changes. current_theme reads both the
 * prefer-dark flag and the theme name each time. ThemeWatcher connects to both settings' notify
 * signals with itself as data, remembers the last answer, and calls its callback only when the
 * answer changes.
 */
#include "platform/gtk/gtk_theme.h"

#include <string>

#include "common/text.h"
#include "platform/gtk/gtk_object_ref.h"

namespace zelvar::platform::gtk {

Theme current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &raw_name, nullptr);
  // Takes ownership of the string g_object_get copied out, so it is freed on every return.
  OwnedString name_holder(raw_name);
  if (prefer_dark) return Theme::Dark;
  // The name is lowercased first, so "Adwaita-Dark" matches "-dark" as well.
  const std::string name = ascii_lowercase(raw_name ? raw_name : "");
  const bool dark = name.ends_with("-dark") || name.ends_with(":dark");
  return dark ? Theme::Dark : Theme::Light;
}

ThemeWatcher::ThemeWatcher(std::function<void(Theme)> changed)
    : changed_(std::move(changed)), settings_(gtk_settings_get_default()) {
  if (!settings_) return;
  // Seeding last_ means the first notification is compared with the appearance at construction,
  // not with Light.
  last_ = current_theme();
  g_signal_connect(settings_, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_setting_changed), this);
  g_signal_connect(settings_, "notify::gtk-theme-name", G_CALLBACK(on_setting_changed), this);
}

ThemeWatcher::~ThemeWatcher() {
  if (settings_) g_signal_handlers_disconnect_by_data(settings_, this);
}

void ThemeWatcher::on_setting_changed(GObject*, GParamSpec*, gpointer self) {
  auto* watcher = static_cast<ThemeWatcher*>(self);
  const Theme now = current_theme();
  // A change to either setting, or to both, notifies; when the computed theme stays the same,
  // nothing is reported.
  if (now == watcher->last_) return;
  watcher->last_ = now;
  watcher->changed_(now);
}

}  // namespace zelvar::platform::gtk
