#pragma once
// Menu snapshots from the shell rendered as GTK menus: the window's menu bar and context menus.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gtk/gtk_main_queue.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

// What a chosen item acts on: the window that shows the menu.
class MenuTarget {
 public:
  virtual ~MenuTarget() = default;
  virtual void perform(PredefinedAction action, const std::optional<AboutInfo>& about) = 0;
  virtual void activate(std::uint64_t token) = 0;
};

// Activations are posted to the main queue, so they run after the menu has closed, and only
// while the target still exists.
struct MenuContext {
  std::weak_ptr<MenuTarget> target;
  std::shared_ptr<MainQueue> queue;
  // Shortcuts are bound here when given (menu bar); otherwise only shown (context menus).
  GtkAccelGroup* accel_group = nullptr;
};

// A GtkMenuBar (floating reference) whose entries are the children of `bar`.
GtkWidget* build_menu_bar(const MenuNode& bar, const MenuContext& context);

// A GtkMenu (floating reference) holding the children of `menu`.
GtkWidget* build_menu(const MenuNode& menu, const MenuContext& context);

}  // namespace zelvar::platform::gtk
