#pragma once
// The menu bar the user meets before the page installs one of its own.
#include "common/result.h"

namespace zelvar::shell {

class App;

// Builds the default menu (application, File, Edit, View, Window, Help), stores it in the
// menu registry and installs it as the application menu. Main thread, at shell build.
Status install_default_menu(App& app);

}  // namespace zelvar::shell
