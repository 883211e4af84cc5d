#pragma once
// Menu texts may carry "&" mnemonic markers; the menu model stores and shows them removed.
#include <string>
#include <string_view>

namespace zelvar::commands::menu {

// "&&" becomes "&"; every other "&" is dropped ("Save && Quit" -> "Save & Quit",
// "&Open" -> "Open").
std::string strip_mnemonics(std::string_view text);

}  // namespace zelvar::commands::menu
