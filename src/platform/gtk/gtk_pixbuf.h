#pragma once
// RGBA pixels from the shell as GdkPixbufs.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gtk/gtk_object_ref.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

// A pixbuf holding a copy of `image`; empty when the pixel count does not match the size.
ObjectRef<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image);

// The same, scaled (keeping the aspect ratio) so that neither side exceeds `max_side`.
ObjectRef<GdkPixbuf> pixbuf_fitting(const RgbaImage& image, int max_side);

}  // namespace zelvar::platform::gtk
