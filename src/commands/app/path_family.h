#pragma once
// The "path" family: pure string operations on paths and the base-directory table.
#include <memory>

#include "bridge/command_family.h"
#include "commands/app/base_directory.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_path_family(shell::App& app);

// The same family, resolving base directories from `sources` instead of the running system.
std::unique_ptr<bridge::CommandFamily> make_path_family(DirectorySources sources);

}  // namespace zelvar::commands
