#pragma once
// The standard menu bar: application, File, Edit, View, Window and Help submenus made of
// predefined items. Used at start-up and by "create_default".
#include <memory>

#include "commands/menu/menu_object.h"
#include "common/result.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands::menu {

// Main thread. The Window and Help submenus carry the reserved ids.
Result<std::shared_ptr<MenuObject>> build_default_menu(const shell::App& app);

}  // namespace zelvar::commands::menu
