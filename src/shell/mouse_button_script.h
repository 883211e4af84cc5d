#pragma once
// The script that hands a press or release of the extra mouse buttons to the page.
#include <string>

#include "platform/platform.h"

namespace zelvar::shell {

std::string mouse_button_script(const platform::ExtraMouseButton& event);

}  // namespace zelvar::shell
