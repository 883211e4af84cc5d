#pragma once
// Turns the shell-side menu model into the snapshot the platform renders.
#include <functional>
#include <memory>

#include "commands/menu/menu_object.h"
#include "platform/platform.h"

namespace zelvar::commands::menu {

// Called once per object in the rendered tree (the menu itself included), so the caller can
// find an object again by the token an activation reports.
using RenderVisitor = std::function<void(const std::shared_ptr<MenuObject>&)>;

platform::MenuNode render_menu(const std::shared_ptr<MenuObject>& menu,
                               const RenderVisitor& visit = {});

}  // namespace zelvar::commands::menu
