#pragma once
// File drags from other applications over a widget are taken away from the page and reported
// as enter / over / drop / leave. Drags that start inside the application stay the page's.
#include <gtk/gtk.h>

#include <functional>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

// `report` receives positions relative to `widget`. The interception lives as long as the
// widget.
void intercept_file_drags(GtkWidget* widget, std::function<void(const FileDrag&)> report);

}  // namespace zelvar::platform::gtk
