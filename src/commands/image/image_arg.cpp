/*
 * Turns an image argument into a shared pixel image, and checks whether an image's pixels fit its
 * dimensions for use as an icon. The JSON decoder at the end picks one of four forms in a fixed
 * order. to_pixel_image then dispatches on that form with a visitor: a rid is looked up in the
 * given handle table, and RGBA data is wrapped in a new image without any check. check_icon_pixels
 * is the separate step that compares the byte count with width times height before an image
 * becomes an icon.
 */
#include "commands/image/image_arg.h"

namespace zelvar::commands {

Result<std::shared_ptr<const PixelImage>> to_pixel_image(const ImageArg& arg,
                                                         const shell::HandleTable& table) {
  using Image = std::shared_ptr<const PixelImage>;
  struct Visitor {
    const shell::HandleTable& table;
    // Neither a file path nor encoded bytes is turned into pixels here; both forms end in an error
    // naming the form that was found.
    Result<Image> operator()(const ImagePathArg&) const {
      return make_error("expected RGBA image data, found a file path");
    }
    Result<Image> operator()(const ImageBytesArg&) const {
      return make_error("expected RGBA image data, found raw bytes");
    }
    Result<Image> operator()(const ImageRidArg& rid) const {
      // A failed lookup's error is returned as it is.
      auto image = table.get<PixelImage>(rid.rid);
      if (!image) return std::move(image).take_error();
      return Image(std::move(image).value());
    }
    Result<Image> operator()(const ImageRgbaArg& pixels) const {
      // The pixels are copied into a new image with no size check, so a mismatch only shows up
      // when check_icon_pixels runs.
      return Image(std::make_shared<PixelImage>(pixels.rgba, pixels.width, pixels.height));
    }
  };
  return std::visit(Visitor{table}, arg);
}

Status check_icon_pixels(const PixelImage& image) {
  const std::size_t bytes = image.rgba().size();
  // Example: 10 bytes leaves 10 % 4 = 2, so the data is rejected before any pixel count is formed.
  if (bytes % 4 != 0) {
    return make_error("The length of the `rgba` argument (" + std::to_string(bytes) +
                      ") isn't divisible by 4, making it impossible to interpret as 32bpp RGBA "
                      "pixels.");
  }
  const std::uint64_t pixels = bytes / 4;
  // 64-bit product: two 32-bit dimensions cannot overflow it.
  const std::uint64_t expected = std::uint64_t{image.width()} * image.height();
  // Example: 16 bytes is 4 pixels; with width 2 and height 3 the expected count is 6, so this
  // fails, while 2x2 passes.
  if (pixels != expected) {
    return make_error("The specified dimensions (" + std::to_string(image.width()) + "x" +
                      std::to_string(image.height()) +
                      ") don't match the number of pixels supplied by the `rgba` argument (" +
                      std::to_string(pixels) +
                      "). For those dimensions, the expected pixel count is " +
                      std::to_string(expected) + ".");
  }
  return {};
}

}  // namespace zelvar::commands

namespace zelvar::bridge {

Result<commands::ImageArg> ArgDecoder<commands::ImageArg>::decode(const Json& value) {
  // Like an untagged union: each form is tried in order and its own failure is not reported.
  if (value.is_string())
    return commands::ImageArg(commands::ImagePathArg{value.get<std::string>()});
  // A string is always read as a path before anything else, so no string can become another form.
  // A byte array is tried before a rid, so a value reaches the rid decoder only when the byte
  // decoder rejected it.
  if (auto bytes = ArgDecoder<std::vector<std::uint8_t>>::decode(value))
    return commands::ImageArg(commands::ImageBytesArg{std::move(bytes).value()});
  if (auto rid = ArgDecoder<std::uint32_t>::decode(value))
    return commands::ImageArg(commands::ImageRidArg{*rid});
  if (value.is_object()) {
    const auto field = [&](const char* key) -> const Json* {
      auto it = value.find(key);
      return it == value.end() ? nullptr : &*it;
    };
    const Json* rgba = field("rgba");
    const Json* width = field("width");
    const Json* height = field("height");
    // All three keys must be present and each must decode. A missing or malformed one falls
    // through to the generic no-variant error rather than producing its own message.
    if (rgba && width && height) {
      auto pixels = ArgDecoder<std::vector<std::uint8_t>>::decode(*rgba);
      auto w = ArgDecoder<std::uint32_t>::decode(*width);
      auto h = ArgDecoder<std::uint32_t>::decode(*height);
      if (pixels && w && h)
        return commands::ImageArg(commands::ImageRgbaArg{std::move(pixels).value(), *w, *h});
    }
  }
  return make_error(no_variant(expected));
}

}  // namespace zelvar::bridge
