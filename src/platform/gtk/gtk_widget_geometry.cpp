/*
 * Converts a GTK widget's place and size into the platform's Point and Rect. The root origin is
 * the toplevel's origin plus the widget's offset inside it. The global frame passes that origin
 * through to_global. widget_frame_in stays relative to the given ancestor.
 */
#include "platform/gtk/gtk_widget_geometry.h"

#include "platform/gtk/gtk_screens.h"

namespace zelvar::platform::gtk {

Point widget_root_origin(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int root_x = 0;
  int root_y = 0;
  GdkWindow* window = gtk_widget_get_window(toplevel);
  // Only a realized toplevel knows its true origin; before that, the position requested from the
  // window manager is used, and a toplevel that is not a GtkWindow stays at 0,0.
  if (window && gtk_widget_get_realized(toplevel)) {
    gdk_window_get_origin(window, &root_x, &root_y);
  } else if (GTK_IS_WINDOW(toplevel)) {
    gtk_window_get_position(GTK_WINDOW(toplevel), &root_x, &root_y);
  }
  int offset_x = 0;
  int offset_y = 0;
  if (widget != toplevel) {
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &offset_x, &offset_y);
  }
  return Point{static_cast<double>(root_x + offset_x), static_cast<double>(root_y + offset_y)};
}

Rect widget_global_frame(GtkWidget* widget) {
  const Point root = widget_root_origin(widget);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  return Rect{to_global(root.x, root.y),
              {static_cast<double>(allocation.width), static_cast<double>(allocation.height)}};
}

Rect widget_frame_in(GtkWidget* widget, GtkWidget* ancestor) {
  int x = 0;
  int y = 0;
  if (widget != ancestor) gtk_widget_translate_coordinates(widget, ancestor, 0, 0, &x, &y);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  return Rect{{static_cast<double>(x), static_cast<double>(y)},
              {static_cast<double>(allocation.width), static_cast<double>(allocation.height)}};
}

}  // namespace zelvar::platform::gtk
