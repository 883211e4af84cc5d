#pragma once
// The "app" family: version, name, identifier, bundle type and the framework version.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_app_family(shell::App& app);

}  // namespace zelvar::commands
