/*
 * Describes each predefined menu item in one constant table and looks entries up by page name or
 * by native action. Default texts are built from the table, with the application name appended for
 * the entries flagged to name it.
 */
#include "commands/menu/predefined_items.h"

namespace zelvar::commands::menu {
namespace {

using platform::PredefinedAction;

// Row order matters: lookups return the first match, and Separator must stay first because
// predefined_definition falls back to row 0.
constexpr PredefinedItemDefinition kItems[] = {
    {"Separator", PredefinedAction::Separator, "", false, ""},
    {"Copy", PredefinedAction::Copy, "&Copy", false, "Cmd+C"},
    {"Cut", PredefinedAction::Cut, "Cu&t", false, "Cmd+X"},
    {"Paste", PredefinedAction::Paste, "&Paste", false, "Cmd+V"},
    {"SelectAll", PredefinedAction::SelectAll, "Select &All", false, "Cmd+A"},
    {"Undo", PredefinedAction::Undo, "Undo", false, "Cmd+Z"},
    {"Redo", PredefinedAction::Redo, "Redo", false, "Shift+Cmd+Z"},
    {"Minimize", PredefinedAction::Minimize, "&Minimize", false, "Cmd+M"},
    {"Maximize", PredefinedAction::Maximize, "Zoom", false, ""},
    {"Fullscreen", PredefinedAction::Fullscreen, "Toggle Full Screen", false, "Ctrl+Cmd+F"},
    {"Hide", PredefinedAction::Hide, "Hide", true, "Cmd+H"},
    {"HideOthers", PredefinedAction::HideOthers, "Hide Others", false, "Alt+Cmd+H"},
    {"ShowAll", PredefinedAction::ShowAll, "Show All", false, ""},
    {"CloseWindow", PredefinedAction::CloseWindow, "C&lose Window", false, "Cmd+W"},
    {"Quit", PredefinedAction::Quit, "Quit", true, "Cmd+Q"},
    {"About", PredefinedAction::About, "About", true, ""},
    {"Services", PredefinedAction::Services, "Services", false, ""},
};

}  // namespace

std::span<const PredefinedItemDefinition> predefined_items() { return kItems; }

const PredefinedItemDefinition* find_predefined(std::string_view name) {
  for (const auto& item : kItems) {
    // The match is exact and case-sensitive; an unknown name gives null.
    if (item.name == name) return &item;
  }
  return nullptr;
}

const PredefinedItemDefinition& predefined_definition(platform::PredefinedAction action) {
  for (const auto& item : kItems) {
    if (item.action == action) return item;
  }
  // An action missing from the table yields the Separator row.
  return kItems[0];
}

std::string default_predefined_text(const PredefinedItemDefinition& definition, std::string_view app_name) {
  std::string text(definition.default_text);
  // For example, Quit with app name "Notes" gives "Quit Notes", and with an empty name just
  // "Quit".
  if (definition.text_names_app && !app_name.empty()) text.append(" ").append(app_name);
  return text;
}

}  // namespace zelvar::commands::menu
