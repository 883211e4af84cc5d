#pragma once
// An image given as an argument to a command (menu item icons, the About icon), and the pixel
// checks an image must pass to become a menu icon.
//
//   auto icon = bridge::optional_arg<ImageArg>(call, "icon");
//   auto image = to_pixel_image(**icon, call.webview->handles());
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bridge/args.h"
#include "commands/image/pixel_image.h"
#include "common/result.h"
#include "shell/handle_table.h"

namespace zelvar::commands {

struct ImagePathArg {
  std::string path;
};
struct ImageBytesArg {
  std::vector<std::uint8_t> bytes;  // an encoded image file's bytes
};
struct ImageRidArg {
  std::uint32_t rid = 0;
};
struct ImageRgbaArg {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The forms are tried in this order; the first that fits wins.
using ImageArg = std::variant<ImagePathArg, ImageBytesArg, ImageRidArg, ImageRgbaArg>;

// The image an argument stands for: a rid is looked up in `table` (the caller's table), RGBA
// pixels make a new image unchecked; paths and encoded bytes cannot be decoded in this build.
Result<std::shared_ptr<const PixelImage>> to_pixel_image(const ImageArg& arg,
                                                         const shell::HandleTable& table);

// Whether an image's pixels can be shown as a 32-bit RGBA icon: the byte count is a multiple
// of 4 and the pixel count equals width times height.
Status check_icon_pixels(const PixelImage& image);

}  // namespace zelvar::commands

namespace zelvar::bridge {

template <>
struct ArgDecoder<commands::ImageArg> {
  static constexpr std::string_view expected = "ImageArg";
  static Result<commands::ImageArg> decode(const Json& value);
};

}  // namespace zelvar::bridge
