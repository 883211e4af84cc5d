/*
 * Serves the "image" command family on the page bridge. It creates an RGBA image and stores it
 * under a rid, reads an image's pixels or size back, and rejects the from-bytes and from-path
 * commands with a fixed message. handle returns false for any other command name and true
 * otherwise. Every command it takes ends in one resolve or one reject. Images are stored in and
 * read from the calling web view's handle table only.
 */
#include "commands/image/image_family.h"

#include <cstdint>
#include <vector>

#include "bridge/args.h"
#include "commands/image/pixel_image.h"
#include "shell/app.h"

namespace zelvar::commands {
namespace {

using bridge::CommandCall;
using bridge::Json;
using bridge::required_arg;

// This build links no image decoder; the options name what a build would need to turn on.
constexpr std::string_view kFromBytesUnsupported =
    "decoding images from bytes is not supported: neither the ICO nor the PNG decoder is part "
    "of this build (build options ZELVAR_IMAGE_ICO and ZELVAR_IMAGE_PNG)";
constexpr std::string_view kFromPathUnsupported =
    "loading images from a path is not supported: neither the ICO nor the PNG decoder is part "
    "of this build (build options ZELVAR_IMAGE_ICO and ZELVAR_IMAGE_PNG)";

// Images live in the calling web view's table; every command looks only there.
class ImageFamily final : public bridge::CommandFamily {
 public:
  std::string_view name() const override { return "image"; }

  bool handle(CommandCall& call) override {
    const std::string& command = call.command;
    if (command == "new") {
      create(call);
    } else if (command == "rgba") {
      with_image(call, [&](const PixelImage& image) { call.resolve(Json(image.rgba())); });
    } else if (command == "size") {
      with_image(call, [&](const PixelImage& image) {
        call.resolve(Json{{"width", image.width()}, {"height", image.height()}});
      });
    } else if (command == "from_bytes") {
      call.reject(kFromBytesUnsupported);
    } else if (command == "from_path") {
      call.reject(kFromPathUnsupported);
    } else {
      return false;
    }
    return true;
  }

 private:
  // Arguments are read in the order rgba, width, height, and the first missing or malformed one is
  // the error reported. The image is stored as given, with no check that the byte count matches
  // the dimensions.
  static void create(const CommandCall& call) {
    auto rgba = required_arg<std::vector<std::uint8_t>>(call, "rgba");
    if (!rgba) return call.reject(rgba.error());
    auto width = required_arg<std::uint32_t>(call, "width");
    if (!width) return call.reject(width.error());
    auto height = required_arg<std::uint32_t>(call, "height");
    if (!height) return call.reject(height.error());
    auto image = std::make_shared<PixelImage>(std::move(rgba).value(), *width, *height);
    auto rid = call.webview->handles().add(std::move(image));
    // If inserting into the table fails, the call is rejected with the table's error; on success
    // the page receives the new rid.
    if (!rid) return call.reject(rid.error());
    call.resolve(*rid);
  }

  // Shared by the reading commands. It reads "rid" and looks the image up in the web view's table,
  // and calls `use` only when both steps succeed, so `use` only has to resolve.
  template <class Use>
  static void with_image(const CommandCall& call, Use&& use) {
    auto rid = required_arg<std::uint32_t>(call, "rid");
    if (!rid) return call.reject(rid.error());
    auto image = call.webview->handles().get<PixelImage>(*rid);
    if (!image) return call.reject(image.error());
    use(**image);
  }
};

}  // namespace

// The App is not used; every image lives in a web view's own table.
std::unique_ptr<bridge::CommandFamily> make_image_family(shell::App&) {
  return std::make_unique<ImageFamily>();
}

}  // namespace zelvar::commands
