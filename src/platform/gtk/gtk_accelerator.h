#pragma once
// Keyboard shortcuts of menu items as GTK accelerators.
//
// The Command key of the shortcut model is Control on Linux, so "CmdOrCtrl+S" fires on
// Ctrl+S. A shortcut naming both Control and Command keeps them apart as Ctrl+Super, so it
// does not collide with the Command-only shortcut of the same key.
#include <gdk/gdk.h>

#include <optional>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

struct KeyBinding {
  guint keyval = 0;
  GdkModifierType modifiers = static_cast<GdkModifierType>(0);
};

// Empty for a key code GTK has no key for.
std::optional<KeyBinding> to_key_binding(const Accelerator& accelerator);

// The standard shortcut of a predefined item, for items that carry none of their own.
std::optional<Accelerator> default_accelerator(PredefinedAction action);

// Editing shortcuts are shown in the menu but left to the web view, which handles them
// natively and lets the page see the key events first.
bool accelerator_left_to_web_view(PredefinedAction action);

}  // namespace zelvar::platform::gtk
