/*
 * Maps each MenuKind to the name the page uses and back through one shared table, and decodes a
 * JSON string argument into a MenuKind for the command bridge.
 */
#include "commands/menu/menu_kind.h"

#include <array>
#include <utility>

namespace zelvar::commands::menu {
namespace {

constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKindNames{{
    {MenuKind::Menu, "Menu"},
    {MenuKind::MenuItem, "MenuItem"},
    {MenuKind::Predefined, "Predefined"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
}};

}  // namespace

std::string_view kind_name(MenuKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // A value outside the six listed kinds falls back to "Menu".
  return "Menu";
}

std::optional<MenuKind> parse_kind(std::string_view name) {
  // Matching is exact and case-sensitive, so "menuitem" yields no kind.
  for (const auto& [kind, text] : kKindNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

}  // namespace zelvar::commands::menu

namespace zelvar::bridge {

Result<commands::menu::MenuKind> ArgDecoder<commands::menu::MenuKind>::decode(const Json& value) {
  // A non-string fails as an invalid type against "enum ItemKind"; an unknown string fails with
  // the six accepted names listed.
  if (!value.is_string()) return make_error(invalid_type(value, expected));
  const auto& text = value.get_ref<const std::string&>();
  if (auto kind = commands::menu::parse_kind(text)) return *kind;
  return make_error(unknown_variant(
      text, {"Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"}));
}

}  // namespace zelvar::bridge
