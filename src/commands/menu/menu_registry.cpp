/*
 * Keeps the shell's menu state and turns it into platform calls. Installing an application menu
 * swaps the stored menu, picks up the reserved windows and help submenus by id, and renders the
 * whole tree together with those two submenus' tokens. Later edits re-render only when the changed
 * object lies inside the installed menu. Each render also refreshes a token-to-object index held
 * through weak pointers, so activations can be traced back while the objects live.
 */
#include "commands/menu/menu_registry.h"

#include <iterator>

#include "commands/menu/menu_snapshot.h"
#include "shell/app.h"

namespace zelvar::commands::menu {
namespace {

std::shared_ptr<MenuObject> reserved_submenu(const MenuObject& menu, std::string_view id) {
  auto child = menu.child_with_id(id);
  // Only a direct child with the reserved id that is a Submenu counts; a plain item with that id
  // is ignored.
  return child && child->kind() == MenuKind::Submenu ? child : nullptr;
}

std::uint64_t token_of(const std::weak_ptr<MenuObject>& object) {
  auto alive = object.lock();
  // 0 means no menu: the weak pointer was never set or its object is gone.
  return alive ? alive->token() : 0;
}

}  // namespace

std::shared_ptr<MenuObject> MenuRegistry::install_app_menu(platform::Platform& platform,
                                                           std::shared_ptr<MenuObject> menu) {
  // app_menu_ is dereferenced just below, so menu must not be null.
  auto replaced = std::exchange(app_menu_, std::move(menu));
  // A menu without the reserved submenus leaves the earlier windows and help menus in place.
  if (auto windows = reserved_submenu(*app_menu_, kWindowMenuId)) windows_menu_ = windows;
  if (auto help = reserved_submenu(*app_menu_, kHelpMenuId)) help_menu_ = help;
  render_app_menu(platform);
  return replaced;
}

void MenuRegistry::set_help_menu(platform::Platform& platform,
                                 std::shared_ptr<MenuObject> submenu) {
  help_menu_ = submenu;
  if (app_menu_) render_app_menu(platform);
}

void MenuRegistry::refresh_if_installed(platform::Platform& platform, const MenuObject& changed) {
  if (app_menu_ && app_menu_->contains(changed)) render_app_menu(platform);
}

std::shared_ptr<MenuObject> MenuRegistry::set_window_menu(const std::string& label,
                                                          std::shared_ptr<MenuObject> menu) {
  auto& slot = window_menus_[label];
  return std::exchange(slot, std::move(menu));
}

std::shared_ptr<MenuObject> MenuRegistry::window_menu(std::string_view label) const {
  auto it = window_menus_.find(label);
  return it == window_menus_.end() ? nullptr : it->second;
}

platform::MenuNode MenuRegistry::render(const std::shared_ptr<MenuObject>& menu) {
  // Dropping expired entries first keeps the index from growing with dead objects; live entries
  // from earlier renders stay findable.
  std::erase_if(rendered_, [](const auto& entry) { return entry.second.expired(); });
  return render_menu(menu, [this](const std::shared_ptr<MenuObject>& object) {
    // Tokens are unique per object, so an object rendered again only overwrites its own entry.
    rendered_[object->token()] = object;
  });
}

std::shared_ptr<MenuObject> MenuRegistry::find_rendered(std::uint64_t token) const {
  auto it = rendered_.find(token);
  return it == rendered_.end() ? nullptr : it->second.lock();
}

std::uint64_t MenuRegistry::windows_menu_token() const { return token_of(windows_menu_); }
std::uint64_t MenuRegistry::help_menu_token() const { return token_of(help_menu_); }

void MenuRegistry::render_app_menu(platform::Platform& platform) {
  platform::AppMenu menu;
  menu.bar = render(app_menu_);
  menu.windows_menu = windows_menu_token();
  menu.help_menu = help_menu_token();
  platform.set_app_menu(menu);
}

MenuRegistry& menu_registry(shell::App& app) {
  if (auto* registry = app.state().find<MenuRegistry>()) return *registry;
  return app.state().add(std::make_shared<MenuRegistry>());
}

}  // namespace zelvar::commands::menu
