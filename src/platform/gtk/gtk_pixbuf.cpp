/*
 * Wraps RGBA images from the shell as GdkPixbufs, copying the pixels, and scales them down when a
 * side is too large.
 */
#include "platform/gtk/gtk_pixbuf.h"

#include <algorithm>
#include <limits>

namespace zelvar::platform::gtk {

ObjectRef<GdkPixbuf> pixbuf_from_rgba(const RgbaImage& image) {
  // A quarter of INT_MAX keeps the row stride, width times four, inside the int that GdkPixbuf
  // takes.
  constexpr auto kMaxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
      image.height > kMaxSide) {
    return {};
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  // Rows are packed without padding, so a 3x2 image needs exactly 24 bytes.
  if (image.rgba.size() != stride * image.height) return {};
  // g_bytes_new copies the pixels, and the pixbuf takes its own reference to the bytes, so
  // dropping ours at scope end is enough.
  BytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return ObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(stride)));
}

ObjectRef<GdkPixbuf> pixbuf_fitting(const RgbaImage& image, int max_side) {
  ObjectRef<GdkPixbuf> full = pixbuf_from_rgba(image);
  if (!full) return full;
  const int width = gdk_pixbuf_get_width(full.get());
  const int height = gdk_pixbuf_get_height(full.get());
  if (width <= max_side && height <= max_side) return full;
  // The longer side becomes max_side: 100x50 with max_side 16 gives scale 0.16 and 16x8. The floor
  // of 1 keeps a very thin image at least one pixel wide.
  const double scale = static_cast<double>(max_side) / std::max(width, height);
  const int scaled_width = std::max(1, static_cast<int>(width * scale));
  const int scaled_height = std::max(1, static_cast<int>(height * scale));
  return ObjectRef<GdkPixbuf>::adopt(
      gdk_pixbuf_scale_simple(full.get(), scaled_width, scaled_height, GDK_INTERP_BILINEAR));
}

}  // namespace zelvar::platform::gtk
