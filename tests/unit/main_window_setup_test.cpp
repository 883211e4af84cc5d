// Window set-up: labels, page addresses, the packaged-asset scheme, and what the shell asks of
// the platform when it creates the main window.
#include <gtest/gtest.h>

#include "bridge/page_scripts.h"
#include "lifecycle_test_shell.h"
#include "shell/asset_scheme.h"
#include "shell/page_address.h"
#include "shell/window_label.h"

namespace zelvar::lifecycle_test {
namespace {

// The four marks are -, /, : and _. The empty label is accepted; spaces, dots, tabs, non-ASCII
// bytes and # are not.
TEST(MainWindowLabels, OnlyAsciiLettersDigitsAndFourMarksAreValid) {
  const std::pair<const char*, bool> cases[] = {
      {"main", true},    {"Main-2/side:x_y", true}, {"", true},      {"main window", false},
      {"main.1", false}, {"ma\xC3\xAFn", false},    {"a\tb", false}, {"#", false},
  };
  for (const auto& [label, valid] : cases) EXPECT_EQ(shell::is_valid_label(label), valid) << label;
}

struct AddressCase {
  std::optional<app::AppOrigin> origin;
  app::WindowUrl url;
  const char* address;
  const char* window_origin;
};

TEST(MainWindowAddress, ResolvesAgainstTheApplicationOriginOrTheAssetRoot) {
  using K = app::WindowUrl::Kind;
  const app::AppOrigin hosted{app::AppOrigin::Kind::Url, "https://app.zelvar.example/"};
  const app::AppOrigin nested{app::AppOrigin::Kind::Url, "https://host.example:8443/app/start"};
  const app::AppOrigin folder{app::AppOrigin::Kind::Folder, "../dist"};
  const AddressCase cases[] = {
      {hosted,
       {K::AppRelative, "index.html"},
       "https://app.zelvar.example/",
       "https://app.zelvar.example"},
      {hosted,
       {K::AppRelative, "settings/page.html"},
       "https://app.zelvar.example/settings/page.html",
       "https://app.zelvar.example"},
      {nested,
       {K::AppRelative, "index.html"},
       "https://host.example:8443/app/start",
       "https://host.example:8443"},
      {nested,
       {K::AppRelative, "other.html?x=1"},
       "https://host.example:8443/app/other.html?x=1",
       "https://host.example:8443"},
      {nested,
       {K::AppRelative, "/root.html"},
       "https://host.example:8443/root.html",
       "https://host.example:8443"},
      {folder, {K::AppRelative, "index.html"}, "zelvar://localhost/", "zelvar://localhost"},
      {std::nullopt,
       {K::AppRelative, "a/b.html"},
       "zelvar://localhost/a/b.html",
       "zelvar://localhost"},
      {hosted,
       {K::External, "http://127.0.0.1:5173/x"},
       "http://127.0.0.1:5173/x",
       "http://127.0.0.1:5173"},
      {hosted, {K::External, "custom://thing/path"}, "custom://thing/path", "custom://thing"},
  };
  for (const auto& c : cases) {
    app::BuildSettings build;
    build.app_origin_url = c.origin;
    build.dev_server_url = "http://localhost:7006/";  // never consulted
    auto address = shell::resolve_page_address(build, c.url);
    ASSERT_TRUE(address.ok()) << c.url.value << ": " << address.error();
    EXPECT_EQ(*address, c.address) << c.url.value;
    auto origin = shell::window_origin_of(*address);
    ASSERT_TRUE(origin.ok()) << origin.error();
    EXPECT_EQ(*origin, c.window_origin);
  }
}

// An empty table answers 500 to every request. The body names the looked-up path: both root forms
// map to index.html, and the fragment and query are cut, with everything after # dropped. A
// trailing slash is removed, valid %XX escapes are decoded to bytes, and malformed escapes stay
// literal. The allow-origin header echoes the origin argument.
TEST(MainWindowAssets, EveryRequestOfTheEmptyTableIsAnswered500WithTheDecodedPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"zelvar://localhost/", "index.html"},
      {"zelvar://localhost", "index.html"},
      {"zelvar://localhost/app/x.js?q=1", "app/x.js"},
      {"zelvar://localhost/app/x.js#frag?no", "app/x.js"},
      {"zelvar://localhost/docs/", "docs"},
      {"zelvar://localhost/a%20b/%C3%A9.html", "a b/\xC3\xA9.html"},
      {"zelvar://localhost/100%", "100%"},
      {"zelvar://localhost/%2", "%2"},
  };
  for (const auto& [url, path] : cases) {
    auto response =
        shell::answer_asset_request(app::AssetTable{}, url, "https://app.zelvar.example");
    EXPECT_EQ(response.status, 500) << url;
    EXPECT_EQ(response.body, std::string("asset not found: ") + path) << url;
    ASSERT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(response.headers[0].name, "Content-Type");
    EXPECT_EQ(response.headers[0].value, "text/plain");
    EXPECT_EQ(response.headers[1].name, "Access-Control-Allow-Origin");
    EXPECT_EQ(response.headers[1].value, "https://app.zelvar.example");
  }
}

TEST(MainWindowAssets, AFoundAssetIsServedWithTheTypeOfTheEntryThatMatched) {
  app::AssetTable assets;
  assets.files["about.html"] = "<p>about</p>";
  // The request names "about" without an extension but is answered from the "about.html" entry.
  auto response =
      shell::answer_asset_request(assets, "zelvar://localhost/about", "zelvar://localhost");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "<p>about</p>");
  ASSERT_FALSE(response.headers.empty());
  // The content type follows the matched entry's name, not the requested path.
  EXPECT_EQ(response.headers[0].value, "text/html");
}

// Checks the compiled-in manifest as applied to the window: the title and hidden title bar, 1280 ×
// 800 content, 800 × 600 minimum and no maximum or position. The page is at ZELVAR_APP_ORIGIN with
// the "ipc" message handler, file drop on and devtools off.
TEST(MainWindowCreation, TheMainWindowOpensTheHostedOriginWithTheManifestSettings) {
  TestShell shell;
  std::vector<std::string> created_log;
  shell.then([&] {
    auto* window = shell.main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Zelvar");
    EXPECT_TRUE(window->spec().hidden_title);
    auto content = window->content_frame();
    EXPECT_EQ(content.size.width, 1280);
    EXPECT_EQ(content.size.height, 800);
    ASSERT_TRUE(window->spec().min_size.has_value());
    EXPECT_EQ(window->spec().min_size->width, 800);
    EXPECT_EQ(window->spec().min_size->height, 600);
    EXPECT_FALSE(window->spec().max_size.has_value());
    EXPECT_FALSE(window->spec().position.has_value());
    EXPECT_TRUE(window->state().focused);
    ASSERT_TRUE(window->spec().icon.has_value());
    EXPECT_EQ(window->spec().icon->width, 32u);

    auto* page = shell.main_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url(), ZELVAR_APP_ORIGIN);
    EXPECT_EQ(page->spec().message_handler, "ipc");
    EXPECT_TRUE(page->spec().file_drop);
    EXPECT_FALSE(page->spec().devtools);
    // The web view fills the window.
    EXPECT_EQ(page->frame().size.width, 1280);
    EXPECT_EQ(page->frame().size.height, 800);

    // The message channel first, then the bridge's scripts with the families' own at the end.
    bridge::PageScriptInputs inputs;
    inputs.invocation_script = kInvocationScript;
    inputs.window_label = "main";
    inputs.webview_label = "main";
    inputs.freeze_prototype = shell.app->context().manifest.security.freeze_prototype;
    inputs.family_scripts = shell.app->families().page_scripts();
    std::vector<std::string> expected{bridge::message_channel_script()};
    for (auto& script : bridge::build_page_scripts(inputs)) expected.push_back(script);
    EXPECT_EQ(page->user_scripts(), expected);
    EXPECT_EQ(page->user_scripts().back(), "/* recorder */");

    // Exactly two schemes are registered: the asset scheme, then "ipc".
    EXPECT_EQ(shell.platform->scheme_registrations(), (std::vector<std::string>{"zelvar", "ipc"}));
    shell.platform->terminate();
  });
  auto code = shell.run();
  ASSERT_TRUE(code.ok()) << code.error();
  // Announced to the families after registration, before "ready" is passed on.
  std::vector<std::string> head(shell.log.begin(), shell.log.begin() + 3);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "window main created (registered)",
                      std::string("webview main created ") + ZELVAR_APP_ORIGIN, "ready"}));
}

TEST(MainWindowCreation, CreationEventsGoToEveryListenerWithTheLabelsAfterRegistration) {
  TestShell shell;
  std::vector<std::string> heard;
  // Listens with an App recipient and an empty label; both creation events still reach these
  // listeners.
  for (auto event : {bridge::native_event::kWindowCreated, bridge::native_event::kWebviewCreated}) {
    shell.hub->listen_native(
        std::string(event), bridge::EventRecipient::labelled(bridge::EventRecipient::Kind::App, ""),
        [&, event](bridge::EventId, const std::string& payload) {
          heard.push_back(std::string(event) + " " + payload +
                          (shell.app->find_webview("main") ? " registered" : " missing"));
        });
  }
  shell.then([&] { shell.platform->terminate(); });
  ASSERT_TRUE(shell.run().ok());
  // Even the window-created event fires after the webview "main" is registered. Each payload
  // carries the label.
  EXPECT_EQ(heard,
            (std::vector<std::string>{R"(zelvar://window-created {"label":"main"} registered)",
                                      R"(zelvar://webview-created {"label":"main"} registered)"}));
}

struct SetupFailureCase {
  const char* what;
  std::function<void(app::AppContext&)> adjust;
  std::string message;
};

TEST(MainWindowCreation, SetupFailuresEndTheRunWithTheirMessage) {
  const SetupFailureCase cases[] = {
      {"invalid label", [](app::AppContext& c) { c.manifest.windows[0].label = "main window"; },
       "Failed to setup app: Window labels must only include alphanumeric characters, `-`, `/`, "
       "`:` and `_`."},
      {"duplicate label",
       [](app::AppContext& c) { c.manifest.windows.push_back(c.manifest.windows[0]); },
       "Failed to setup app: a window with label `main` already exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set-up fails inside run: the error comes back before any posted step runs and before "ready"
    // is logged.
    TestShell shell(c.adjust);
    bool step_ran = false;
    shell.then([&] { step_ran = true; });
    auto code = shell.run();
    ASSERT_FALSE(code.ok());
    EXPECT_EQ(code.error(), c.message);
    EXPECT_FALSE(step_ran);
    EXPECT_FALSE(shell.logged("ready"));
  }
}

TEST(MainWindowCreation, EntriesNotMarkedForCreationAreSkipped) {
  TestShell shell([](app::AppContext& c) {
    auto extra = c.manifest.windows[0];
    extra.label = "later";
    // The entry stays in the manifest but is skipped at start-up.
    extra.create = false;
    c.manifest.windows.push_back(extra);
  });
  shell.then([&] { shell.platform->terminate(); });
  ASSERT_TRUE(shell.run().ok());
  EXPECT_EQ(shell.app->find_window("later"), nullptr);
  // The skipped entry adds no further scheme registrations.
  EXPECT_EQ(shell.platform->scheme_registrations().size(), 2u);
}

}  // namespace
}  // namespace zelvar::lifecycle_test
