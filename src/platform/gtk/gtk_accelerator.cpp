/*
 * Turns platform-neutral accelerators into GTK key values and modifier masks. Their keys use
 * KeyboardEvent.code-style names such as "KeyC" or "ArrowUp". It also supplies the default
 * shortcut for predefined menu actions. keyval_for resolves a key name through numbered patterns
 * and then a fixed table, and to_key_binding adds the modifiers. Defaults set the super flag,
 * which to_key_binding turns into Ctrl.
 */
#include "platform/gtk/gtk_accelerator.h"

#include <charconv>
#include <map>
#include <string>
#include <string_view>

namespace zelvar::platform::gtk {
namespace {

const std::map<std::string_view, guint>& named_keys() {
  // Built once on first use; lookups are exact and case-sensitive, so "enter" is not found.
  static const std::map<std::string_view, guint> keys = {
      {"Backquote", GDK_KEY_grave},
      {"Backslash", GDK_KEY_backslash},
      {"BracketLeft", GDK_KEY_bracketleft},
      {"BracketRight", GDK_KEY_bracketright},
      {"Comma", GDK_KEY_comma},
      {"Equal", GDK_KEY_equal},
      {"Minus", GDK_KEY_minus},
      {"Period", GDK_KEY_period},
      {"Quote", GDK_KEY_apostrophe},
      {"Semicolon", GDK_KEY_semicolon},
      {"Slash", GDK_KEY_slash},
      {"Backspace", GDK_KEY_BackSpace},
      {"CapsLock", GDK_KEY_Caps_Lock},
      {"Enter", GDK_KEY_Return},
      {"Space", GDK_KEY_space},
      {"Tab", GDK_KEY_Tab},
      {"Delete", GDK_KEY_Delete},
      {"End", GDK_KEY_End},
      {"Home", GDK_KEY_Home},
      {"Insert", GDK_KEY_Insert},
      {"PageDown", GDK_KEY_Page_Down},
      {"PageUp", GDK_KEY_Page_Up},
      {"PrintScreen", GDK_KEY_Print},
      {"ScrollLock", GDK_KEY_Scroll_Lock},
      {"Escape", GDK_KEY_Escape},
      {"ArrowUp", GDK_KEY_Up},
      {"ArrowDown", GDK_KEY_Down},
      {"ArrowLeft", GDK_KEY_Left},
      {"ArrowRight", GDK_KEY_Right},
      {"NumpadAdd", GDK_KEY_KP_Add},
      {"NumpadDecimal", GDK_KEY_KP_Decimal},
      {"NumpadDivide", GDK_KEY_KP_Divide},
      {"NumpadEnter", GDK_KEY_KP_Enter},
      {"NumpadEqual", GDK_KEY_KP_Equal},
      {"NumpadMultiply", GDK_KEY_KP_Multiply},
      {"NumpadSubtract", GDK_KEY_KP_Subtract},
      {"NumLock", GDK_KEY_Num_Lock},
      {"AudioVolumeUp", GDK_KEY_AudioRaiseVolume},
      {"AudioVolumeDown", GDK_KEY_AudioLowerVolume},
      {"AudioVolumeMute", GDK_KEY_AudioMute},
  };
  return keys;
}

// The number after `prefix` in `code`, when `code` is exactly prefix + digits.
std::optional<int> numbered(std::string_view code, std::string_view prefix) {
  // A bare prefix such as "F" is rejected here, before from_chars sees an empty string.
  if (!code.starts_with(prefix) || code.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole rest must parse, so "F12a" is rejected, while leading zeros pass and "F01" gives 1.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<guint> keyval_for(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    // Relies on GDK's letter key values being contiguous: "KeyC" gives GDK_KEY_a + 2, the
    // lowercase c.
    return GDK_KEY_a + static_cast<guint>(code[3] - 'A');
  }
  if (auto digit = numbered(code, "Digit"); digit && *digit <= 9) {
    return GDK_KEY_0 + static_cast<guint>(*digit);
  }
  if (auto pad = numbered(code, "Numpad"); pad && *pad <= 9) {
    return GDK_KEY_KP_0 + static_cast<guint>(*pad);
  }
  // Only F1–F24 match here; "F0" and "F25" fall through to the table and are not found.
  if (auto function = numbered(code, "F"); function && *function >= 1 && *function <= 24) {
    return GDK_KEY_F1 + static_cast<guint>(*function - 1);
  }
  const auto& keys = named_keys();
  if (auto it = keys.find(code); it != keys.end()) return it->second;
  return std::nullopt;
}

Accelerator command(std::string key, bool shift = false, bool alt = false, bool control = false) {
  Accelerator accelerator;
  accelerator.super = true;
  accelerator.shift = shift;
  accelerator.alt = alt;
  accelerator.control = control;
  accelerator.key = std::move(key);
  return accelerator;
}

}  // namespace

std::optional<KeyBinding> to_key_binding(const Accelerator& accelerator) {
  const std::optional<guint> keyval = keyval_for(accelerator.key);
  // An unknown key name produces no binding at all, whatever the modifiers.
  if (!keyval) return std::nullopt;
  unsigned modifiers = 0;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  // The super flag maps to Ctrl, and a control flag then maps to Super so the two stay distinct:
  // Fullscreen (super + control + KeyF) becomes Ctrl+Super+F. Without super, control alone maps to
  // Ctrl.
  if (accelerator.super) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.control) modifiers |= accelerator.super ? GDK_SUPER_MASK : GDK_CONTROL_MASK;
  return KeyBinding{*keyval, static_cast<GdkModifierType>(modifiers)};
}

std::optional<Accelerator> default_accelerator(PredefinedAction action) {
  switch (action) {
    case PredefinedAction::Copy: return command("KeyC");
    case PredefinedAction::Cut: return command("KeyX");
    case PredefinedAction::Paste: return command("KeyV");
    case PredefinedAction::SelectAll: return command("KeyA");
    case PredefinedAction::Undo: return command("KeyZ");
    // Redo differs from Undo only by Shift: Ctrl+Shift+Z.
    case PredefinedAction::Redo: return command("KeyZ", /*shift=*/true);
    case PredefinedAction::Minimize: return command("KeyM");
    case PredefinedAction::Fullscreen:
      return command("KeyF", /*shift=*/false, /*alt=*/false, /*control=*/true);
    case PredefinedAction::Hide: return command("KeyH");
    // Becomes Ctrl+Alt+H after to_key_binding.
    case PredefinedAction::HideOthers: return command("KeyH", /*shift=*/false, /*alt=*/true);
    case PredefinedAction::CloseWindow: return command("KeyW");
    case PredefinedAction::Quit: return command("KeyQ");
    // Every other action has no default shortcut.
    default: return std::nullopt;
  }
}

bool accelerator_left_to_web_view(PredefinedAction action) {
  // True only for the six editing actions; every other action gives false, whether or not it has a
  // default.
  switch (action) {
    case PredefinedAction::Copy:
    case PredefinedAction::Cut:
    case PredefinedAction::Paste:
    case PredefinedAction::SelectAll:
    case PredefinedAction::Undo:
    case PredefinedAction::Redo:
      return true;
    default:
      return false;
  }
}

}  // namespace zelvar::platform::gtk
