#pragma once
// The "image" family: RGBA images held by rid.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_image_family(shell::App& app);

}  // namespace zelvar::commands
