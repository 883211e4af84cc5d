#pragma once
// The "window" family: read-only window queries and the maximize toggle.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_window_family(shell::App& app);

}  // namespace zelvar::commands
