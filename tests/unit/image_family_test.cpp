/*
 * Tests the image command family that make_image_family builds over a FamilyHarness. "new" stores
 * the caller's RGBA bytes and dimensions without checking them and answers with a resource id.
 * "size" and "rgba" read those values back from the webview's handle table, and the decoding
 * commands fail with a fixed message. Every command goes through the fixture's call helper. An id
 * that is closed, names another resource type or lives in another table gets the same invalid-id
 * error.
 */
#include "commands/image/image_family.h"

#include <gtest/gtest.h>

#include <memory>

#include "app_family_fixture.h"
#include "commands/app/resources_family.h"
#include "commands/image/pixel_image.h"

namespace zelvar::commands {
namespace {

using nlohmann::json;

// A resource of some other type in the webview table, so the lookup must reject ids whose object
// is not a PixelImage.
struct NotAnImage final : shell::Resource {};

class ImageFamilyTest : public ::testing::Test {
 protected:
  // Arguments are taken by value and moved into the harness; with no arguments the command
  // receives an empty JSON object.
  testing::CallOutcome call(const std::string& command, json args = json::object()) {
    return harness_.call(*family_, command, std::move(args));
  }
  std::uint32_t create(json rgba, std::uint32_t width, std::uint32_t height) {
    auto outcome = call("new", {{"rgba", rgba}, {"width", width}, {"height", height}});
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    // Returns 0 on failure so a loop over cases keeps going; the EXPECT above has already recorded
    // the failure.
    return outcome.ok() ? outcome.value().get<std::uint32_t>() : 0;
  }
  // The exact error text for an id the family cannot use, e.g. rid 3 gives "The resource id 3 is
  // invalid.".
  static std::string invalid(std::uint32_t rid) {
    return "The resource id " + std::to_string(rid) + " is invalid.";
  }

  testing::FamilyHarness harness_;
  // Members initialise in declaration order, so harness_ exists before its app() is handed to the
  // family.
  std::unique_ptr<bridge::CommandFamily> family_ = make_image_family(harness_.app());
};

TEST_F(ImageFamilyTest, NewStoresThePixelsAsGivenInTheCallersTable) {
  struct Case {
    json rgba;
    std::uint32_t width, height;
  };
  // Nothing is checked on creation: empty, short and mismatched pixel data are all kept.
  const Case cases[] = {
      {json::array(), 0, 0},
      {{1, 2, 3}, 1, 1},
      {{1, 2, 3, 4}, 2, 2},
      {{0, 128, 255, 7, 9, 9, 9, 9}, 2, 1},
      {json::array(), 4294967295u, 4294967295u},
  };
  // The last case passes the largest u32 for both sides with no pixels and is still accepted.
  for (const auto& c : cases) {
    const auto rid = create(c.rgba, c.width, c.height);
    // "new" puts the image into the webview's table; that is where the stored object is looked up.
    auto stored = harness_.webview().handles().get<PixelImage>(rid);
    ASSERT_TRUE(stored) << c.rgba;
    EXPECT_EQ(json((*stored)->rgba()), c.rgba);
    auto size = call("size", {{"rid", rid}});
    EXPECT_EQ(size.value(), (json{{"width", c.width}, {"height", c.height}})) << c.rgba;
    EXPECT_EQ(call("rgba", {{"rid", rid}}).value(), c.rgba);
  }
  // Creation leaves the window and app tables untouched.
  EXPECT_EQ(harness_.window().handles().size(), 0u);
  EXPECT_EQ(harness_.app().handles().size(), 0u);
}

TEST_F(ImageFamilyTest, ClosedImagesAreGone) {
  const auto rid = create({1, 2, 3, 4}, 1, 1);
  auto resources = make_resources_family(harness_.app());
  // Closing goes through the resources family; afterwards both readers treat the id as unknown.
  ASSERT_TRUE(harness_.call(*resources, "close", json{{"rid", rid}}).ok());
  EXPECT_EQ(call("rgba", {{"rid", rid}}).error(), invalid(rid));
  EXPECT_EQ(call("size", {{"rid", rid}}).error(), invalid(rid));
}

TEST_F(ImageFamilyTest, LooksOnlyForImagesInTheCallersTable) {
  // Added to the webview table, the same table as real images, but of the wrong type.
  auto other = harness_.webview().handles().add(std::make_shared<NotAnImage>());
  ASSERT_TRUE(other);
  // A real image, but placed in the app table, which the image family does not search.
  auto elsewhere =
      harness_.app().handles().add(std::make_shared<PixelImage>(std::vector<std::uint8_t>{}, 0, 0));
  ASSERT_TRUE(elsewhere);
  for (auto rid : {*other, *elsewhere}) {
    EXPECT_EQ(call("size", {{"rid", rid}}).error(), invalid(rid));
    EXPECT_EQ(call("rgba", {{"rid", rid}}).error(), invalid(rid));
  }
}

TEST_F(ImageFamilyTest, ArgumentErrorsOfNew) {
  const std::string prefix = "invalid args `";
  const std::pair<json, std::string> cases[] = {
      {{{"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: command new missing required key rgba"},
      {{{"rgba", {1, 256}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {{{"rgba", {1, -1}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `-1`, expected u8"},
      {{{"rgba", "abcd"}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid type: string \"abcd\", expected a "
       "sequence"},
      {{{"rgba", {1}}, {"height", 1}},
       "invalid args `width` for command `new`: command new missing required key width"},
      {{{"rgba", {1}}, {"width", 1}, {"height", 4294967296ull}},
       "invalid args `height` for command `new`: invalid value: integer `4294967296`, expected "
       "u32"},
  };
  // 256 is one above the u8 range and -1 one below it; 4294967296 is one above the u32 maximum.
  // Each message names the offending key and the command.
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(call("new", args).error(), expected) << args.dump();
  }
  // None of the failed calls left an image behind.
  EXPECT_EQ(harness_.webview().handles().size(), 0u);
}

TEST_F(ImageFamilyTest, DecodingCommandsAlwaysFail) {
  // Whatever is passed: the arguments are not read.
  for (const json& args : {json::object(), json{{"bytes", {137, 80, 78, 71}}},
                           json{{"path", "/tmp/icon.png"}}, json("junk")}) {
    // The message is the same for every argument shape, including a bare string, and names the
    // build options that would enable decoding.
    EXPECT_EQ(call("from_bytes", args).error(),
              "decoding images from bytes is not supported: neither the ICO nor the PNG decoder "
              "is part of this build (build options ZELVAR_IMAGE_ICO and ZELVAR_IMAGE_PNG)");
    EXPECT_EQ(call("from_path", args).error(),
              "loading images from a path is not supported: neither the ICO nor the PNG decoder "
              "is part of this build (build options ZELVAR_IMAGE_ICO and ZELVAR_IMAGE_PNG)");
  }
}

TEST_F(ImageFamilyTest, UnknownCommandsAreLeftUnanswered) {
  // Names are matched exactly, so "New" is not "new". An unknown command is left unhandled and
  // gets no answer, so another family could still take it.
  for (const char* command : {"from_file", "New", "width"}) {
    auto outcome = call(command, {{"rid", 1}});
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_EQ(outcome.answers, 0) << command;
  }
}

}  // namespace
}  // namespace zelvar::commands
