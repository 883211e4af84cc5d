/*
 * Tests how MainWindowSettings::from_json fills defaults, reads each entry key, classifies window
 * URLs and refuses malformed entries. It then compares the built context's single main window with
 * a default-constructed entry. The file also checks SemanticVersion: which strings parse, how they
 * round-trip through to_string, and how versions order. differing_fields is the helper that turns
 * two settings objects into the list of field names whose values differ.
 */
#include <gtest/gtest.h>

#include "app/context.h"
#include "app/manifest.h"
#include "app/package_info.h"

namespace zelvar::app {
namespace {

using Json = nlohmann::json;

TEST(ContextWindowEntry, LeftOutFieldsGetTheirDefaults) {
  // An empty JSON object must parse, and every absent key takes its default, for example an 800 by
  // 600 window labelled "main" loading the app-relative index.html.
  MainWindowSettings s = MainWindowSettings::from_json(Json::object());
  EXPECT_EQ(s.label, "main");
  EXPECT_TRUE(s.create);
  EXPECT_EQ(s.url.kind, WindowUrl::Kind::AppRelative);
  EXPECT_EQ(s.url.value, "index.html");
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_FALSE(s.min_width.has_value());
  EXPECT_FALSE(s.min_height.has_value());
  EXPECT_FALSE(s.max_width.has_value());
  EXPECT_EQ(s.title, "Untitled");
  EXPECT_FALSE(s.hidden_title);
  EXPECT_TRUE(s.resizable);
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.decorations);
  EXPECT_TRUE(s.focus);
  EXPECT_TRUE(s.shadow);
  EXPECT_TRUE(s.drag_drop_enabled);
  EXPECT_TRUE(s.allow_link_preview);
  EXPECT_FALSE(s.center);
  EXPECT_FALSE(s.transparent);
  EXPECT_FALSE(s.use_https_scheme);
  EXPECT_EQ(s.title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(s.scroll_bar_style, ScrollBarStyle::Default);
  EXPECT_FALSE(s.theme.has_value());
  EXPECT_FALSE(s.devtools.has_value());
  EXPECT_FALSE(s.background_color.has_value());
}

// Reads every field a second way: the main window entry against a default entry, field by
// field, so that exactly the five intended differences show up.
std::vector<std::string> differing_fields(const MainWindowSettings& a,
                                          const MainWindowSettings& b) {
  // Names are appended in the order of the checks below, so any expected list must follow that
  // order. Fields not checked here, such as theme or background colour, can differ without showing
  // up.
  std::vector<std::string> out;
  // Records the field name only when the comparison is false. The names are the JSON camelCase
  // keys, not the C++ member names.
  auto check = [&](const char* name, bool same) {
    if (!same) out.emplace_back(name);
  };
  check("label", a.label == b.label);
  check("create", a.create == b.create);
  check("url", a.url.kind == b.url.kind && a.url.value == b.url.value);
  check("center", a.center == b.center);
  check("x", a.x == b.x);
  check("y", a.y == b.y);
  check("width", a.width == b.width);
  check("height", a.height == b.height);
  check("minWidth", a.min_width == b.min_width);
  check("minHeight", a.min_height == b.min_height);
  check("maxWidth", a.max_width == b.max_width);
  check("maxHeight", a.max_height == b.max_height);
  check("resizable", a.resizable == b.resizable);
  check("maximizable", a.maximizable == b.maximizable);
  check("minimizable", a.minimizable == b.minimizable);
  check("closable", a.closable == b.closable);
  check("title", a.title == b.title);
  check("fullscreen", a.fullscreen == b.fullscreen);
  check("focus", a.focus == b.focus);
  check("transparent", a.transparent == b.transparent);
  check("maximized", a.maximized == b.maximized);
  check("visible", a.visible == b.visible);
  check("decorations", a.decorations == b.decorations);
  check("alwaysOnTop", a.always_on_top == b.always_on_top);
  check("titleBarStyle", a.title_bar_style == b.title_bar_style);
  check("hiddenTitle", a.hidden_title == b.hidden_title);
  check("shadow", a.shadow == b.shadow);
  check("useHttpsScheme", a.use_https_scheme == b.use_https_scheme);
  check("devtools", a.devtools == b.devtools);
  check("userAgent", a.user_agent == b.user_agent);
  check("dragDropEnabled", a.drag_drop_enabled == b.drag_drop_enabled);
  check("incognito", a.incognito == b.incognito);
  check("zoomHotkeysEnabled", a.zoom_hotkeys_enabled == b.zoom_hotkeys_enabled);
  check("javascriptDisabled", a.javascript_disabled == b.javascript_disabled);
  return out;
}

TEST(ContextWindowEntry, MainWindowDiffersFromDefaultInExactlyFiveSettings) {
  auto ctx = make_app_context(AssetTable{});
  // The built manifest holds exactly one window entry, so front() is that main window.
  ASSERT_EQ(ctx->manifest.windows.size(), 1u);
  const MainWindowSettings& main = ctx->manifest.windows.front();
  EXPECT_EQ(differing_fields(main, MainWindowSettings{}),
            (std::vector<std::string>{"width", "height", "minWidth", "minHeight", "title",
                                      "hiddenTitle"}));
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, std::optional<double>(800));
  EXPECT_EQ(main.min_height, std::optional<double>(600));
  EXPECT_EQ(main.title, "Zelvar");
  EXPECT_TRUE(main.hidden_title);
}

TEST(ContextWindowEntry, ReadsTheEntryKeys) {
  // Covers the unusual keys as well: an unknown key is ignored, a null userAgent leaves the
  // optional empty, and preventOverflow takes an object with width and height.
  auto s = MainWindowSettings::from_json(Json::parse(R"({
    "label": "side", "url": "https://example.com/x", "center": true, "x": 10, "y": 20,
    "maxWidth": 1000, "maxHeight": 900, "preventOverflow": {"width": 5, "height": 6},
    "theme": "dark", "titleBarStyle": "Overlay", "trafficLightPosition": {"x": 3, "y": 4},
    "backgroundColor": "#10203040", "backgroundThrottling": "suspend",
    "scrollBarStyle": "fluentOverlay", "dataStoreIdentifier": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],
    "devtools": false, "userAgent": null, "unknownKey": 1
  })"));
  EXPECT_EQ(s.label, "side");
  // A URL with a scheme is classified as External rather than app-relative.
  EXPECT_EQ(s.url.kind, WindowUrl::Kind::External);
  EXPECT_TRUE(s.center);
  EXPECT_EQ(s.x, std::optional<double>(10));
  EXPECT_EQ(s.max_height, std::optional<double>(900));
  ASSERT_TRUE(s.prevent_overflow.has_value());
  // prevent_overflow is a variant, and an object carrying width and height selects the
  // LogicalSizeSetting alternative.
  ASSERT_TRUE(std::holds_alternative<LogicalSizeSetting>(*s.prevent_overflow));
  EXPECT_EQ(std::get<LogicalSizeSetting>(*s.prevent_overflow).height, 6);
  EXPECT_EQ(s.theme, std::optional<ThemeSetting>(ThemeSetting::Dark));
  EXPECT_EQ(s.title_bar_style, TitleBarStyle::Overlay);
  EXPECT_EQ(s.traffic_light_position->y, 4);
  ASSERT_TRUE(s.background_color.has_value());
  // The colour string is read as RRGGBBAA hex pairs, so "#10203040" gives green 0x20 and alpha
  // 0x40.
  EXPECT_EQ(s.background_color->green, 0x20);
  EXPECT_EQ(s.background_color->alpha, 0x40);
  EXPECT_EQ(s.background_throttling,
            std::optional<BackgroundThrottling>(BackgroundThrottling::Suspend));
  EXPECT_EQ(s.scroll_bar_style, ScrollBarStyle::FluentOverlay);
  // The identifier array has 16 entries, so index 15 holds the last value, 16.
  EXPECT_EQ((*s.data_store_identifier)[15], 16);
  EXPECT_EQ(s.devtools, std::optional<bool>(false));
  EXPECT_FALSE(s.user_agent.has_value());
}

TEST(ContextWindowEntry, UrlKinds) {
  struct Case {
    const char* url;
    WindowUrl::Kind kind;
  };
  const Case cases[] = {{"index.html", WindowUrl::Kind::AppRelative},
                        {"pages/a.html?x=1:2", WindowUrl::Kind::AppRelative},
                        {"/abs/path", WindowUrl::Kind::AppRelative},
                        {"https://example.com/", WindowUrl::Kind::External},
                        {"zelvar://localhost/x", WindowUrl::Kind::External}};
  for (const Case& c : cases) {
    EXPECT_EQ(MainWindowSettings::from_json(Json{{"url", c.url}}).url.kind, c.kind) << c.url;
  }
}

TEST(ContextWindowEntry, MalformedEntriesAreRefused) {
  // Each entry must throw: a top-level array instead of an object, a non-numeric width, an unknown
  // theme name, a colour with too few hex digits, and an identifier shorter than the 16 entries
  // accepted above.
  for (const char* text : {R"([])", R"({"width": "wide"})", R"({"theme": "purple"})",
                           R"({"backgroundColor": "#12"})", R"({"dataStoreIdentifier": [1,2]})"}) {
    EXPECT_THROW(MainWindowSettings::from_json(Json::parse(text)), std::exception) << text;
  }
}

TEST(ContextSemanticVersion, ParsesStrictVersions) {
  struct Case {
    const char* text;
    bool ok;
    const char* round_trip;
  };
  // Strict parsing requires three dot-separated parts. Numeric parts and numeric pre-release
  // identifiers may not have leading zeros, and identifiers may not be empty or contain other
  // characters. No prefix or whitespace is allowed. Each part must fit in 64 bits:
  // 18446744073709551615 is accepted and one more is refused. Leading zeros are allowed in build
  // metadata.
  const Case cases[] = {
      {"1.0.0", true, "1.0.0"},
      {"0.0.0", true, "0.0.0"},
      {"10.20.30", true, "10.20.30"},
      {"1.0.0-alpha.1", true, "1.0.0-alpha.1"},
      {"1.0.0+build.5", true, "1.0.0+build.5"},
      {"1.0.0-rc.1+exp.sha.5114f85", true, "1.0.0-rc.1+exp.sha.5114f85"},
      {"1.0.0+001", true, "1.0.0+001"},  // leading zeros are fine in build metadata
      {"18446744073709551615.0.0", true, "18446744073709551615.0.0"},
      {"18446744073709551616.0.0", false, ""},
      {"", false, ""},
      {"1", false, ""},
      {"1.0", false, ""},
      {"1.0.0.0", false, ""},
      {"01.0.0", false, ""},
      {"1.0.0-01", false, ""},
      {"1.0.0-", false, ""},
      {"1.0.0+", false, ""},
      {"1.0.0-a..b", false, ""},
      {"1.0.0-a_b", false, ""},
      {"v1.0.0", false, ""},
      {" 1.0.0", false, ""},
      {"1.-1.0", false, ""},
  };
  for (const Case& c : cases) {
    auto v = SemanticVersion::parse(c.text);
    EXPECT_EQ(v.ok(), c.ok) << '"' << c.text << '"';
    // The round trip is checked only when parsing was expected to succeed and did, so failing
    // cases need no round-trip text.
    if (v.ok() && c.ok) {
      EXPECT_EQ(v->to_string(), c.round_trip);
    }
  }
}

// The list encodes several precedence rules. A shorter pre-release sorts below a longer one that
// extends it (alpha < alpha.1), and numeric identifiers sort below alphanumeric ones (alpha.1 <
// alpha.beta). Numeric identifiers compare as numbers (beta.2 < beta.11), and so do the core parts
// (1.2.0 < 1.10.0).
TEST(ContextSemanticVersion, PrecedenceOrder) {
  // Ascending precedence.
  const char* ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",        "1.2.0",         "1.10.0",           "2.0.0"};
  // Comparing only neighbouring pairs is enough, because the ordering is meant to be transitive.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto lower = SemanticVersion::parse(ordered[i]).value();
    auto higher = SemanticVersion::parse(ordered[i + 1]).value();
    EXPECT_LT(lower, higher) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_NE(lower, higher);
  }
  EXPECT_EQ(SemanticVersion::parse("1.0.0").value(), (SemanticVersion{1, 0, 0, "", ""}));
}

}  // namespace
}  // namespace zelvar::app
