#pragma once
// The predefined menu items: their names as the page writes them, their native actions,
// default texts and fixed shortcuts.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zelvar::commands::menu {

struct PredefinedItemDefinition {
  std::string_view name;  // as the page writes it ("SelectAll")
  platform::PredefinedAction action;
  std::string_view default_text;  // stored form; for About, Hide, Quit the app name follows
  bool text_names_app;
  std::string_view shortcut;  // accelerator text, empty for none
};

std::span<const PredefinedItemDefinition> predefined_items();
const PredefinedItemDefinition* find_predefined(std::string_view name);
const PredefinedItemDefinition& predefined_definition(platform::PredefinedAction action);

// The default text: "About Zelvar" for an app named "Zelvar", "About" alone when the name is
// empty; the other items their fixed text (mnemonic markers included).
std::string default_predefined_text(const PredefinedItemDefinition& definition, std::string_view app_name);

}  // namespace zelvar::commands::menu
