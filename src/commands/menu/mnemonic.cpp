/*
 * Removes "&" mnemonic markers from menu text in a single pass.
 */
#include "commands/menu/mnemonic.h"

namespace zelvar::commands::menu {

std::string strip_mnemonics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

}  // namespace zelvar::commands::menu
