#pragma once
// The "menu" family: native menus built, changed and shown by the page.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_menu_family(shell::App& app);

}  // namespace zelvar::commands
