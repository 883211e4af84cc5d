#pragma once
// What happens when the user chooses an item of a rendered menu.
#include <cstdint>

namespace zelvar::shell {
class App;
}

namespace zelvar::commands::menu {

// Main thread. A check item toggles first; then a plain, check or icon item sends its id as a
// JSON string through the channel registered for that id. Predefined items (performed by the
// platform itself), containers and unknown tokens send nothing.
void activate_menu_item(shell::App& app, std::uint64_t token);

}  // namespace zelvar::commands::menu
