/*
 * Tests how a JSON command argument is decoded into one of four image forms: a path string, a byte
 * array, a resource id, or an object with rgba, width and height. They check the fixed error text
 * when no form matches, and how that text is wrapped for a keyed argument. to_pixel_image turns a
 * resource id into the stored shared image, builds one from rgba data, and refuses paths and raw
 * bytes. check_icon_pixels validates the byte count and then the dimensions.
 */
#include "commands/image/image_arg.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "bridge/args.h"

namespace zelvar::commands {
namespace {

using bridge::Json;

// Forms are tried in order: string gives a path, array of 0–255 values gives bytes, unsigned
// integer up to 2^32 − 1 gives a resource id, object gives rgba. Unknown keys such as "extra" are
// ignored.
TEST(ImageArg, DecodesEachFormInOrder) {
  auto decode = [](const Json& value) { return bridge::ArgDecoder<ImageArg>::decode(value); };

  auto path = decode("icons/a.png");
  ASSERT_TRUE(path);
  EXPECT_EQ(std::get<ImagePathArg>(*path).path, "icons/a.png");

  auto bytes = decode(Json{137, 80, 78, 71});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<ImageBytesArg>(*bytes).bytes, (std::vector<std::uint8_t>{137, 80, 78, 71}));

  // An empty array is a (empty) byte sequence, not an object.
  auto empty = decode(Json::array());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(std::holds_alternative<ImageBytesArg>(*empty));

  // 4294967295 is the largest id accepted; 4294967296 appears among the failures below.
  auto rid = decode(4294967295u);
  ASSERT_TRUE(rid);
  EXPECT_EQ(std::get<ImageRidArg>(*rid).rid, 4294967295u);

  auto rgba = decode(Json{{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}, {"extra", true}});
  ASSERT_TRUE(rgba);
  const auto& pixels = std::get<ImageRgbaArg>(*rgba);
  EXPECT_EQ(pixels.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(pixels.width, 1u);
  EXPECT_EQ(pixels.height, 1u);
}

// Rejected in turn: null, a bool, a negative number, a fraction, a value above 32 bits, an array
// holding 256 or a string, an empty object, a missing height, an rgba byte of 400, rgba as a
// string, and a negative width.
TEST(ImageArg, AValueOfNoFormFailsWithTheNoVariantMessage) {
  const Json cases[] = {
      nullptr,
      true,
      -1,
      1.5,
      4294967296ull,
      Json{1, 256},
      Json{"a"},
      Json::object(),
      Json{{"rgba", {1, 2, 3, 4}}, {"width", 1}},
      Json{{"rgba", {1, 2, 3, 400}}, {"width", 1}, {"height", 1}},
      Json{{"rgba", "x"}, {"width", 1}, {"height", 1}},
      Json{{"rgba", {1}}, {"width", -1}, {"height", 1}},
  };
  for (const auto& value : cases) {
    auto decoded = bridge::ArgDecoder<ImageArg>::decode(value);
    ASSERT_FALSE(decoded) << value;
    EXPECT_EQ(decoded.error(), "data did not match any variant of untagged enum ImageArg") << value;
  }
}

TEST(ImageArg, AsAKeyedArgumentTheFailureIsWrapped) {
  bridge::CommandCall call;
  call.command = "new";
  call.payload = Json{{"icon", true}};
  // optional_arg prefixes the decoder's message with the key and command name.
  auto icon = bridge::optional_arg<ImageArg>(call, "icon");
  ASSERT_FALSE(icon);
  EXPECT_EQ(icon.error(),
            "invalid args `icon` for command `new`: data did not match any variant of untagged "
            "enum ImageArg");
}

TEST(ImageArg, BecomesAPixelImage) {
  shell::HandleTable table;
  auto stored = std::make_shared<PixelImage>(std::vector<std::uint8_t>{9, 9, 9, 9}, 1, 1);
  auto rid = table.add(stored);
  ASSERT_TRUE(rid);
  struct NotAnImage final : shell::Resource {};
  auto other = table.add(std::make_shared<NotAnImage>());
  ASSERT_TRUE(other);

  // A resource id resolves to the very object stored in the table.
  auto by_rid = to_pixel_image(ImageRidArg{*rid}, table);
  ASSERT_TRUE(by_rid);
  EXPECT_EQ(by_rid->get(), stored.get());  // the shared image itself, not a copy

  auto pixels = to_pixel_image(ImageRgbaArg{{1, 2, 3}, 7, 9}, table);  // unchecked
  ASSERT_TRUE(pixels);
  EXPECT_EQ((*pixels)->rgba(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ((*pixels)->width(), 7u);
  EXPECT_EQ((*pixels)->height(), 9u);

  // Paths and raw bytes are refused by form. A resource id naming a non-image resource gets the
  // same invalid-id message as one removed by clear().
  const std::pair<ImageArg, std::string> failures[] = {
      {ImagePathArg{"a.png"}, "expected RGBA image data, found a file path"},
      {ImageBytesArg{{1, 2}}, "expected RGBA image data, found raw bytes"},
      {ImageRidArg{*other}, "The resource id " + std::to_string(*other) + " is invalid."},
  };
  for (const auto& [arg, expected] : failures) {
    auto image = to_pixel_image(arg, table);
    ASSERT_FALSE(image) << expected;
    EXPECT_EQ(image.error(), expected);
  }
  table.clear();
  EXPECT_EQ(to_pixel_image(ImageRidArg{*rid}, table).error(),
            "The resource id " + std::to_string(*rid) + " is invalid.");
}

// The byte count must first be a multiple of 4, and then bytes / 4 must equal width × height,
// computed in 64 bits. For example, 4 bytes at 2x2 give 1 pixel where 4 are expected, while 0
// bytes at 0x0 and 8 bytes at 1x2 pass.
TEST(IconPixels, ChecksByteCountThenDimensions) {
  struct Case {
    std::size_t bytes;
    std::uint32_t width, height;
    std::string expected;  // empty: accepted
  };
  const Case cases[] = {
      {3, 1, 1,
       "The length of the `rgba` argument (3) isn't divisible by 4, making it impossible to "
       "interpret as 32bpp RGBA pixels."},
      {4, 2, 2,
       "The specified dimensions (2x2) don't match the number of pixels supplied by the `rgba` "
       "argument (1). For those dimensions, the expected pixel count is 4."},
      // The byte count is checked before the dimensions.
      {5, 9, 9,
       "The length of the `rgba` argument (5) isn't divisible by 4, making it impossible to "
       "interpret as 32bpp RGBA pixels."},
      {4, 0, 5,
       "The specified dimensions (0x5) don't match the number of pixels supplied by the `rgba` "
       "argument (1). For those dimensions, the expected pixel count is 0."},
      // Width times height is computed without 32-bit wrap-around (65536 * 65536 = 2^32).
      {4, 65536, 65536,
       "The specified dimensions (65536x65536) don't match the number of pixels supplied by the "
       "`rgba` argument (1). For those dimensions, the expected pixel count is 4294967296."},
      {16, 2, 2, ""},
      {0, 0, 0, ""},
      {8, 1, 2, ""},
  };
  for (const auto& c : cases) {
    // The fill value does not matter; only the byte count and the dimensions are checked.
    PixelImage image(std::vector<std::uint8_t>(c.bytes, 0xAB), c.width, c.height);
    auto status = check_icon_pixels(image);
    if (c.expected.empty()) {
      EXPECT_TRUE(status) << c.bytes << " " << status.error();
    } else {
      ASSERT_FALSE(status) << c.bytes;
      EXPECT_EQ(status.error(), c.expected);
    }
  }
}

}  // namespace
}  // namespace zelvar::commands
