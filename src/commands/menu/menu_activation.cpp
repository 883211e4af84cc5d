#include "commands/menu/menu_activation.h"

#include "bridge/bridge_request.h"
#include "commands/menu/menu_registry.h"
#include "shell/app.h"

namespace zelvar::commands::menu {

void activate_menu_item(shell::App& app, std::uint64_t token) {
  auto& registry = menu_registry(app);
  auto item = registry.find_rendered(token);
  if (!item) return;
  switch (item->kind()) {
    case MenuKind::Check:
      item->set_checked(!item->checked());
      registry.refresh_if_installed(app.platform(), *item);
      break;
    case MenuKind::MenuItem:
    case MenuKind::Icon:
      break;
    default:
      return;
  }
  if (auto channel = registry.channels().find(item->id())) {
    // A page that has gone away cannot hear the click; nothing else is to be done about it.
    (void)channel->send_json(
        bridge::Json(item->id()).dump(-1, ' ', false, bridge::Json::error_handler_t::replace));
  }
}

}  // namespace zelvar::commands::menu
