#pragma once
// The "event" family: listen, unlisten, emit and emit_to from the page.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::bridge {

std::unique_ptr<bridge::CommandFamily> make_event_family(shell::App& app);

}  // namespace zelvar::bridge
