#pragma once
// Keyboard shortcuts written as text ("CmdOrCtrl+Shift+S"). Pure and total: any input either
// parses or yields no accelerator, never an error (an invalid shortcut means "no shortcut").
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace zelvar::commands::menu {

// Tokens separated by "+", trimmed, compared without regard to case. Every token is a
// modifier or the one key; an empty token, a second key, no key or an unknown token makes the
// whole string invalid. The Command modifiers and the "...OrControl" forms set `super`.
std::optional<platform::Accelerator> parse_accelerator(std::string_view text);

}  // namespace zelvar::commands::menu
