#pragma once
// The "path" family: pure string operations on paths and the base-directory table.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_path_family(shell::App& app);

}  // namespace zelvar::commands
