#pragma once
// The six kinds of menu object, as the page names them ("Menu", "MenuItem", ...).
#include <optional>
#include <string_view>

#include "bridge/args.h"

namespace zelvar::commands::menu {

enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

std::string_view kind_name(MenuKind kind);
std::optional<MenuKind> parse_kind(std::string_view name);

// Containers hold ordered items; every other kind is a leaf.
inline bool is_container(MenuKind kind) {
  return kind == MenuKind::Menu || kind == MenuKind::Submenu;
}

}  // namespace zelvar::commands::menu

namespace zelvar::bridge {

template <>
struct ArgDecoder<commands::menu::MenuKind> {
  static constexpr std::string_view expected = "enum ItemKind";
  static Result<commands::menu::MenuKind> decode(const Json& value);
};

}  // namespace zelvar::bridge
