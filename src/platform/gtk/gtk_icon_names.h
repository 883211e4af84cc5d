#pragma once
// The native menu icon names drawn with the desktop's icon theme.
#include <string>
#include <string_view>

namespace zelvar::platform::gtk {

// The freedesktop icon-theme name that stands in for a native icon name; a generic image for
// names without a close counterpart, and for names this table does not know.
std::string theme_icon_for(std::string_view native_name);

}  // namespace zelvar::platform::gtk
