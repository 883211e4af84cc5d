#pragma once
// Displays and the pointer, in logical points on the global plane whose origin is the top-left
// corner of the primary display. GDK reports X11 root coordinates, whose origin may lie
// elsewhere when the primary monitor is not the top-left one, so every value is shifted.
#include <gdk/gdk.h>

#include <vector>

#include "platform/platform.h"

namespace zelvar::platform::gtk {

// Top-left corner of the primary display in GDK root coordinates.
Point primary_origin();

// Root coordinates -> global plane.
Point to_global(double root_x, double root_y);

// Every monitor, the primary one first, then the rest in GDK's order. A monitor's name is
// "Monitor #" followed by its GDK index plus one: GDK exposes model strings, not the numeric
// model numbers other platforms have, and the index is stable for the session.
std::vector<Screen> list_screens();

Point pointer_position();

}  // namespace zelvar::platform::gtk
