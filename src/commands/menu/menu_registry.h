#pragma once
// The shell's menu state: the installed application menu and its special submenus, the menu
// recorded for each window, the channels that hear about clicks, and an index from rendered
// tokens back to menu objects.
//
// Main thread only, except channels(), which any thread may use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commands/menu/menu_channel_registry.h"
#include "commands/menu/menu_object.h"
#include "platform/platform.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands::menu {

// Ids of the submenus that become the application's windows and help menus.
inline constexpr std::string_view kWindowMenuId = "__ZELVAR_WINDOW_MENU__";
inline constexpr std::string_view kHelpMenuId = "__ZELVAR_HELP_MENU__";

class MenuRegistry {
 public:
  MenuChannelRegistry& channels() { return channels_; }

  std::shared_ptr<MenuObject> app_menu() const { return app_menu_; }
  // Makes `menu` the application menu and renders it; its direct submenus with the reserved
  // ids become the windows and help menus. Returns the menu it replaced (or null).
  std::shared_ptr<MenuObject> install_app_menu(platform::Platform& platform,
                                               std::shared_ptr<MenuObject> menu);
  // The submenu the application uses as its help menu from now on.
  void set_help_menu(platform::Platform& platform, std::shared_ptr<MenuObject> submenu);
  // Re-renders the application menu when `changed` is part of it.
  void refresh_if_installed(platform::Platform& platform, const MenuObject& changed);

  // Records `menu` for the window; returns the window's previous menu (or null).
  std::shared_ptr<MenuObject> set_window_menu(const std::string& label,
                                              std::shared_ptr<MenuObject> menu);
  std::shared_ptr<MenuObject> window_menu(std::string_view label) const;

  // A snapshot of `menu` whose activations can be traced back (context menus).
  platform::MenuNode render(const std::shared_ptr<MenuObject>& menu);
  // The object behind a token of a rendered menu, if it still exists.
  std::shared_ptr<MenuObject> find_rendered(std::uint64_t token) const;

  std::uint64_t windows_menu_token() const;
  std::uint64_t help_menu_token() const;

 private:
  void render_app_menu(platform::Platform& platform);

  MenuChannelRegistry channels_;
  std::shared_ptr<MenuObject> app_menu_;
  std::weak_ptr<MenuObject> windows_menu_;
  std::weak_ptr<MenuObject> help_menu_;
  std::map<std::string, std::shared_ptr<MenuObject>, std::less<>> window_menus_;
  std::unordered_map<std::uint64_t, std::weak_ptr<MenuObject>> rendered_;
};

// The registry in the application state, created on first use.
MenuRegistry& menu_registry(shell::App& app);

}  // namespace zelvar::commands::menu
