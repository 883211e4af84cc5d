/*
 * Copies a menu object tree into a platform MenuNode tree depth first, calling the optional
 * visitor on each object before its node is built.
 */
#include "commands/menu/menu_snapshot.h"

namespace zelvar::commands::menu {
namespace {

platform::MenuNode::Kind node_kind(MenuKind kind) {
  using Kind = platform::MenuNode::Kind;
  switch (kind) {
    case MenuKind::Menu: return Kind::Menu;
    case MenuKind::Submenu: return Kind::Submenu;
    case MenuKind::MenuItem: return Kind::Item;
    case MenuKind::Check: return Kind::Check;
    case MenuKind::Icon: return Kind::Icon;
    case MenuKind::Predefined: return Kind::Predefined;
  }
  // Reached only for a value outside the six kinds, which is then shown as a plain item.
  return Kind::Item;
}

}  // namespace

platform::MenuNode render_menu(const std::shared_ptr<MenuObject>& menu,
                               const RenderVisitor& visit) {
  if (visit) visit(menu);
  platform::MenuNode node;
  node.kind = node_kind(menu->kind());
  node.token = menu->token();
  node.text = menu->text();
  node.enabled = menu->enabled();
  node.checked = menu->checked();
  node.accelerator = menu->accelerator();
  node.icon = menu->icon();
  node.action = menu->action();
  // About metadata is converted to panel info only when present; otherwise node.about keeps its
  // default.
  if (menu->about()) node.about = menu->about()->panel_info();
  node.children.reserve(menu->children().size());
  for (const auto& child : menu->children()) node.children.push_back(render_menu(child, visit));
  return node;
}

}  // namespace zelvar::commands::menu
