#pragma once
// The About panel.
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

// Opens a GtkAboutDialog over `parent` (may be null) showing the fields that are present;
// it closes itself when dismissed.
void show_about_dialog(const AboutInfo& about, GtkWindow* parent);

}  // namespace zelvar::platform::gtk
