#pragma once
// A native image made of raw RGBA pixels (4 bytes per pixel, rows from the top). Stored as
// given: nothing checks that the byte count matches the dimensions until the image is used
// somewhere that needs it (see check_icon_pixels). Shared by rid and never changed.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "shell/handle_table.h"

namespace zelvar::commands {

class PixelImage final : public shell::Resource {
 public:
  PixelImage(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // A copy of the pixels for the platform (menu icons, the About panel).
  platform::RgbaImage to_platform_image() const { return {rgba_, width_, height_}; }

 private:
  const std::vector<std::uint8_t> rgba_;
  const std::uint32_t width_;
  const std::uint32_t height_;
};

}  // namespace zelvar::commands
