#pragma once
// Where a widget sits on screen, in logical points.
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

// Top-left corner of `widget` in GDK root coordinates; the toplevel's position when the
// widget is not realized yet.
Point widget_root_origin(GtkWidget* widget);

// The widget's frame on the global plane (top-left of the primary display as origin).
Rect widget_global_frame(GtkWidget* widget);

// The widget's frame relative to `ancestor` (top-left origin).
Rect widget_frame_in(GtkWidget* widget, GtkWidget* ancestor);

}  // namespace zelvar::platform::gtk
