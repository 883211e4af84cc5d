/*
 * Reports monitors and the pointer on a global plane whose origin is the primary monitor's
 * top-left corner. primary_monitor chooses the primary, or the first monitor when none is set.
 * primary_origin reads its root position, and every rectangle and point is shifted by that origin.
 * With no display or no monitor, the functions return empty values or a (0,0) origin.
 */
#include "platform/gtk/gtk_screens.h"

#include <string>

namespace zelvar::platform::gtk {
namespace {

GdkMonitor* primary_monitor(GdkDisplay* display) {
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  // Without a primary monitor configured (plain X servers), the first one stands in.
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

Rect to_global_rect(const GdkRectangle& rect, Point origin) {
  // Example: with the primary monitor at root (1920,0), a monitor at root (0,0) sized 1920x1080
  // becomes x = -1920, y = 0 with the same size.
  return Rect{{rect.x - origin.x, rect.y - origin.y},
              {static_cast<double>(rect.width), static_cast<double>(rect.height)}};
}

Screen describe(GdkMonitor* monitor, int index, Point origin) {
  GdkRectangle geometry{};
  GdkRectangle workarea{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &workarea);
  Screen screen;
  // The number is the GDK index plus one, not the position in the returned list, so the primary
  // may be called "Monitor #2" although it comes first.
  screen.name = "Monitor #" + std::to_string(index + 1);
  screen.bounds = to_global_rect(geometry, origin);
  screen.work_area = to_global_rect(workarea, origin);
  // GDK's scale factor is an integer, so fractional scaling shows as the next whole factor GDK
  // reports.
  screen.scale_factor = static_cast<double>(gdk_monitor_get_scale_factor(monitor));
  return screen;
}

}  // namespace

Point primary_origin() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkMonitor* primary = primary_monitor(display);
  if (!primary) return {};
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(primary, &geometry);
  return Point{static_cast<double>(geometry.x), static_cast<double>(geometry.y)};
}

Point to_global(double root_x, double root_y) {
  const Point origin = primary_origin();
  return Point{root_x - origin.x, root_y - origin.y};
}

std::vector<Screen> list_screens() {
  std::vector<Screen> screens;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return screens;
  GdkMonitor* primary = primary_monitor(display);
  const Point origin = primary_origin();
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    // The first pass puts the primary monitor at the front; the second appends the others in GDK's
    // order.
    if (monitor == primary) screens.insert(screens.begin(), describe(monitor, i, origin));
  }
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor != primary) screens.push_back(describe(monitor, i, origin));
  }
  return screens;
}

Point pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkSeat* seat = gdk_display_get_default_seat(display);
  // Without a seat or pointer device, the position is (0,0) rather than an error.
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return {};
  double x = 0;
  double y = 0;
  // The screen output is not needed, so null is passed; the root position is then shifted onto the
  // global plane.
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  return to_global(x, y);
}

}  // namespace zelvar::platform::gtk
