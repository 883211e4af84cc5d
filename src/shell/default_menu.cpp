/*
 * Builds the default menu and passes it to the menu registry, which installs it on the platform as
 * the application menu.
 */
#include "shell/default_menu.h"

#include "commands/menu/default_menu_builder.h"
#include "commands/menu/menu_registry.h"
#include "shell/app.h"

namespace zelvar::shell {

Status install_default_menu(App& app) {
  auto menu = commands::menu::build_default_menu(app);
  // A build error is returned as is, and nothing is installed.
  if (!menu) return std::move(menu).take_error();
  commands::menu::menu_registry(app).install_app_menu(app.platform(), std::move(menu).value());
  return {};
}

}  // namespace zelvar::shell
