#pragma once
// The channel family: the page fetches large channel messages parked in the data queue.
#include <memory>

#include "bridge/command_family.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::bridge {

std::unique_ptr<bridge::CommandFamily> make_channel_family(shell::App& app);

}  // namespace zelvar::bridge
