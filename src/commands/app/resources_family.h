#pragma once
// The "resources" family: closing a handle by rid.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_resources_family(shell::App& app);

}  // namespace zelvar::commands
