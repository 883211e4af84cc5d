#pragma once
// The "webview" family: web-view listing, position and size.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::commands {

std::unique_ptr<bridge::CommandFamily> make_webview_family(shell::App& app);

}  // namespace zelvar::commands
