/*
 * Checks the AppContext that make_app_context builds from an asset table. It covers the fixed
 * manifest and package identity, the parsed version, the build addresses and bundle icons, and how
 * the call authority classifies origins. It also covers asset lookup with its fallbacks and the
 * compiled-in default window icon. Each test builds its own context through context() or
 * make_app_context, reads fields and calls lookups, and shares no state with the others.
 */
#include "app/context.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "acl/call_authority.h"
#include "app/window_icon.h"

namespace zelvar::app {
namespace {

// An empty asset table, so every lookup on the resulting context misses unless a test builds its
// own table.
std::unique_ptr<AppContext> context() { return make_app_context(AssetTable{}); }

TEST(ContextAppContext, IdentityOfThisBuild) {
  auto ctx = context();
  const AppManifest& m = ctx->manifest;
  EXPECT_EQ(m.product_name, std::optional<std::string>("Zelvar"));
  EXPECT_FALSE(m.main_binary_name.has_value());
  EXPECT_EQ(m.version, std::optional<std::string>("1.0.0"));
  EXPECT_EQ(m.bundle_identifier, "com.zelvar.desktop");
  EXPECT_FALSE(m.private_window_api);
  EXPECT_FALSE(m.expose_global_api);
  EXPECT_TRUE(m.plugin_settings.empty());

  EXPECT_EQ(ctx->package_info.name, "Zelvar");
  EXPECT_EQ(ctx->package_info.authors, "Zelvar");
  EXPECT_EQ(ctx->package_info.description, "Zelvar desktop");
  EXPECT_EQ(ctx->package_info.package_name, "zelvar");
  EXPECT_FALSE(ctx->app_icon.has_value());
  EXPECT_FALSE(ctx->global_api_scripts.has_value());
}

TEST(ContextAppContext, VersionComparesAsOnePointZeroPointZero) {
  auto ctx = context();
  const SemanticVersion& v = ctx->package_info.version;
  EXPECT_EQ(v, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(v.to_string(), "1.0.0");
  // A pre-release of the same core version sorts below the release, so 1.0.0-rc.1 is less than
  // 1.0.0.
  EXPECT_GT(v, SemanticVersion::parse("1.0.0-rc.1").value());
  EXPECT_LT(v, SemanticVersion::parse("1.0.1").value());
}

TEST(ContextAppContext, BuildAddresses) {
  auto ctx = context();
  const BuildSettings& build = ctx->manifest.build;
  ASSERT_TRUE(build.app_origin_url.has_value());
  EXPECT_EQ(build.app_origin_url->kind, AppOrigin::Kind::Url);
  // ZELVAR_APP_ORIGIN is a build-time macro, so the expectation follows whatever value the build
  // defines.
  EXPECT_EQ(build.app_origin_url->value, ZELVAR_APP_ORIGIN);
  EXPECT_EQ(build.dev_server_url, std::optional<std::string>("http://localhost:7006/"));
  EXPECT_FALSE(build.remove_unused_commands);
  EXPECT_TRUE(build.additional_watch_folders.empty());
}

TEST(ContextAppContext, BundleIconsInOrder) {
  auto ctx = context();
  EXPECT_TRUE(ctx->manifest.bundle.active);
  EXPECT_EQ(
      ctx->manifest.bundle.icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_FALSE(ctx->manifest.bundle.publisher.has_value());
}

TEST(ContextAppContext, AuthorityTreatsTheHostedOriginAsLocal) {
  auto ctx = context();
  ASSERT_NE(ctx->authority, nullptr);
  EXPECT_EQ(ctx->authority->classify(ZELVAR_APP_ORIGIN).kind, acl::CallOrigin::Kind::Local);
  EXPECT_EQ(ctx->authority->classify("zelvar://localhost/").kind, acl::CallOrigin::Kind::Local);
  EXPECT_EQ(ctx->authority->classify("http://localhost:7006/").kind, acl::CallOrigin::Kind::Remote);
  // The authority's manifest must grant the window inner_size command.
  EXPECT_TRUE(ctx->authority->manifest().grants.contains("plugin:window|inner_size"));
}

TEST(ContextAppContext, AssetTableIsEmptyAndEveryLookupMisses) {
  auto ctx = context();
  EXPECT_TRUE(ctx->assets.files.empty());
  EXPECT_TRUE(ctx->assets.global_csp_hashes.empty());
  EXPECT_TRUE(ctx->assets.html_csp_hashes.empty());
  // Even the empty path and index.html miss, so the fallback to index.html seen below cannot
  // answer from an empty table.
  for (const char* path : {"", "index.html", "index", "assets/app.js", "a/b/"}) {
    EXPECT_EQ(ctx->assets.lookup(path), nullptr) << path;
  }
}

TEST(ContextAppContext, AssetTableIsMovedIn) {
  AssetTable table;
  table.files["index.html"] = "<p>hi</p>";
  // The table is moved into the context, and the lookup afterwards shows its entries arrived
  // intact.
  auto ctx = make_app_context(std::move(table));
  ASSERT_NE(ctx->assets.lookup("index.html"), nullptr);
}

// Lookup tries the path as given, the path with .html appended, the path as a directory holding
// index.html, and falls back to the root index.html. For example, "raw" hits exactly, "about"
// finds about.html, "docs" finds docs/index.html, and "nowhere" and "" both end at index.html.
TEST(ContextAssetTable, LookupFallsBackThroughTheCandidates) {
  AssetTable table;
  table.files["about.html"] = "about";
  table.files["docs/index.html"] = "docs";
  table.files["index.html"] = "home";
  table.files["raw"] = "raw";
  struct Case {
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      {"raw", "raw"}, {"about", "about"}, {"docs", "docs"}, {"nowhere", "home"}, {"", "home"}};
  for (const Case& c : cases) {
    const std::string* found = table.lookup(c.path);
    ASSERT_NE(found, nullptr) << c.path;
    EXPECT_EQ(*found, c.body) << c.path;
  }
}

// A 32 by 32 RGBA icon needs 32*32*4 = 4096 bytes. Equal data pointers across two contexts and the
// accessor show the bytes are referenced, not duplicated.
TEST(ContextWindowIcon, ThirtyTwoSquareRgbaBorrowedNotCopied) {
  auto ctx = context();
  ASSERT_TRUE(ctx->default_window_icon.has_value());
  const WindowIcon& icon = *ctx->default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.rgba.size(), 4096u);
  // Two contexts point at the same compiled-in bytes.
  auto other = context();
  EXPECT_EQ(icon.rgba.data(), other->default_window_icon->rgba.data());
  EXPECT_EQ(icon.rgba.data(), default_window_icon_rgba().data());
}

TEST(ContextWindowIcon, TransparentSurroundingsAndSoftEdges) {
  auto rgba = default_window_icon_rgba();
  ASSERT_EQ(rgba.size(), 4096u);
  // Pixels are stored row-major with four bytes each, so pixel (x, y) starts at (y*32 + x)*4 and
  // its alpha byte is at offset 3.
  auto alpha = [&](int x, int y) { return rgba[(y * 32 + x) * 4 + 3]; };

  int transparent = 0, partial = 0, opaque = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int a = alpha(x, y);
      transparent += a == 0;
      opaque += a == 255;
      partial += a > 0 && a < 255;
    }
  }
  // About a third of the pixels are fully transparent.
  EXPECT_GE(transparent, 1024 * 25 / 100);
  // Integer bounds over the 1024 pixels work out to 1024*25/100 = 256 and 1024*42/100 = 430
  // transparent pixels.
  EXPECT_LE(transparent, 1024 * 42 / 100);
  EXPECT_GT(partial, 16) << "edges should be anti-aliased";
  EXPECT_GT(opaque, 1024 / 2);

  // The four corners and the pixels just inside two of them must be fully transparent, while the
  // centre at (16, 16) is fully opaque.
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {1, 1}, {30, 30}}) {
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(alpha(16, 16), 255);
  // A transparent pixel carries no colour either.
  EXPECT_EQ(rgba[0] | rgba[1] | rgba[2], 0);
}

}  // namespace
}  // namespace zelvar::app
