/*
 * Turns one press or release of an extra mouse button into a script for the page: the bridge's
 * mouse-buttons page script is followed directly by a call whose single argument is a JSON object
 * of event fields. The x and y fields are clamped at zero, and the screen fields are the clamped
 * position plus the page's screen origin.
 */
#include "shell/mouse_button_script.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bridge/page_script_sources.h"

namespace zelvar::shell {

std::string mouse_button_script(const platform::ExtraMouseButton& event) {
  // The page never sees negative coordinates: a pointer just outside the view counts as its
  // edge.
  double x = std::max(0.0, event.position.x);
  double y = std::max(0.0, event.position.y);
  // Example: a press at (-3, 10) with screen origin (100, 200) gives x 0, y 10, screenX 100,
  // screenY 210.
  nlohmann::json init = {
      {"type", event.pressed ? "mousedown" : "mouseup"},
      {"button", event.button},
      {"buttons", event.buttons},
      {"detail", event.click_count},
      {"x", x},
      {"y", y},
      {"screenX", x + event.page_screen_origin.x},
      {"screenY", y + event.page_screen_origin.y},
      {"ctrlKey", event.ctrl},
      {"metaKey", event.meta},
      {"shiftKey", event.shift},
      {"altKey", event.alt},
  };
  std::string_view source = bridge::script_source::mouse_buttons();
  // Trailing newlines and spaces are stripped so that "(" lands right after the source's last real
  // character.
  while (!source.empty() && (source.back() == '\n' || source.back() == ' '))
    source.remove_suffix(1);
  std::string script(source);
  script += "(";
  script += init.dump();
  script += ")";
  return script;
}

}  // namespace zelvar::shell
