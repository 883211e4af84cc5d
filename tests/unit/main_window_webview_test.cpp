// The main web view's handlers: schemes, page loads, camera requests and extra mouse buttons.
#include <gtest/gtest.h>

#include "bridge/page_script_sources.h"
#include "lifecycle_test_shell.h"
#include "shell/mouse_button_script.h"

namespace zelvar::lifecycle_test {
namespace {

// Both requests go through the "zelvar" scheme: the root path "/" is looked up as index.html, and
// the query "?q=1" is dropped from "app/x.js", as the two "asset not found" bodies show.
TEST(MainWindowWebview, ThePackagedAssetSchemeAnswersThePageWithTheWindowOrigin) {
  TestShell shell;
  std::shared_ptr<platform::SchemeExchange> root, script;
  shell.then([&] {
    root = shell.main_page()->send_scheme_request("zelvar", {"zelvar://localhost/", "GET", {}, ""});
    script = shell.main_page()->send_scheme_request(
        "zelvar", {"zelvar://localhost/app/x.js?q=1", "GET", {}, ""});
    // Nothing is pumped before terminate(); the checks after run() expect both exchanges to be
    // answered by then.
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  ASSERT_TRUE(root && root->answered());
  EXPECT_EQ(root->response().status, 500);
  EXPECT_EQ(root->response().body, "asset not found: index.html");
  // Even the 500 answer carries the window's origin as the allowed origin.
  EXPECT_EQ(root->header("Access-Control-Allow-Origin"), "https://app.zelvar.example");
  ASSERT_TRUE(script && script->answered());
  EXPECT_EQ(script->response().body, "asset not found: app/x.js");
  // Exactly one answer, so no second handler also replied to the same exchange.
  EXPECT_EQ(script->answer_count(), 1);
}

// %3A and %7C are percent-encoded ':' and '|', so the path names "plugin:app|version".
TEST(MainWindowWebview, TheBridgeSchemeIsHandedToTheTransport) {
  TestShell shell;
  std::shared_ptr<platform::SchemeExchange> call;
  shell.then([&] {
    // A call without its headers: the transport answers it (with an error) rather than the
    // asset handler or nobody.
    call = shell.main_page()->send_scheme_request(
        "ipc", {"ipc://localhost/plugin%3Aapp%7Cversion", "POST", {}, "{}"});
  });
  // The transport's answer is awaited in a later step, pumping the loop for up to five seconds,
  // before the shell is stopped.
  shell.then([&] {
    shell.platform->pump_until([&] { return call && call->answered(); }, std::chrono::seconds(5));
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  ASSERT_TRUE(call && call->answered());
  EXPECT_EQ(call->answer_count(), 1);
  // A body that never came from the asset handler is what shows the exchange went to the
  // transport.
  EXPECT_EQ(call->response().body.find("asset not found"), std::string::npos);
}

TEST(MainWindowWebview, PageLoadsReachTheFamilies) {
  TestShell shell;
  shell.then([&] {
    shell.main_page()->navigate("https://elsewhere.example/next");
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  // Navigation to an outside site still reports both the start and the finish of the load under
  // the "main" view.
  EXPECT_TRUE(shell.logged("webview main load-started https://elsewhere.example/next"));
  EXPECT_TRUE(shell.logged("webview main load-finished https://elsewhere.example/next"));
}

TEST(MainWindowWebview, CameraAndMicrophoneAreGrantedOnlyToTheApplicationsOwnPages) {
  // Only https on the application host and the packaged "zelvar" scheme are granted; the same host
  // over http and text that does not parse as a URL are refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://app.zelvar.example", true},
      {"zelvar://localhost", true},
      {"https://elsewhere.example", false},
      {"http://app.zelvar.example", false},
      {"not a url", false},
  };
  TestShell shell;
  std::vector<bool> answers;
  shell.then([&] {
    for (const auto& [origin, granted] : cases)
      answers.push_back(shell.main_page()->request_media_capture(origin));
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  // The size check comes first so the loop below can index cases by each answer's position.
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], cases[i].second) << cases[i].first;
}

TEST(MainWindowWebview, ExtraMouseButtonsAreReplayedInThePage) {
  TestShell shell;
  platform::ExtraMouseButton release;
  release.pressed = false;
  release.button = 3;
  release.buttons = 0;
  release.click_count = 2;
  release.position = {-4, 12.5};
  release.page_screen_origin = {100, 228};
  release.meta = true;
  std::vector<std::string> scripts;
  shell.then([&] {
    // Scripts evaluated while the page was set up are drained first, so only the replayed button's
    // script is counted.
    shell.main_page()->take_evaluated_scripts();
    shell.main_page()->press_extra_button(release);
    scripts = shell.main_page()->take_evaluated_scripts();
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], shell::mouse_button_script(release));
}

// With x -4 raised to 0 and y 12.5, screenX is 100 + 0 = 100 and screenY is 228 + 12.5 = 240.5;
// pressed gives "mousedown", and the unset alt and meta flags are false.
TEST(MouseButtonScript, CarriesTheEventValuesWithNegativeCoordinatesRaisedToZero) {
  platform::ExtraMouseButton press;
  press.pressed = true;
  press.button = 4;
  press.buttons = 16;
  press.click_count = 1;
  press.position = {-4, 12.5};
  press.page_screen_origin = {100, 228};
  press.ctrl = true;
  press.shift = true;
  std::string script = shell::mouse_button_script(press);
  // The event init is the last "({...})" in the script; the substring starts at "{" and stops
  // before the closing ")", which must be the script's last character.
  auto open = script.rfind("({");
  ASSERT_NE(open, std::string::npos);
  auto init = nlohmann::json::parse(script.substr(open + 1, script.size() - open - 2));
  EXPECT_EQ(init, nlohmann::json::parse(R"({
    "type": "mousedown", "button": 4, "buttons": 16, "detail": 1,
    "x": 0.0, "y": 12.5, "screenX": 100.0, "screenY": 240.5,
    "ctrlKey": true, "metaKey": false, "shiftKey": true, "altKey": false})"));
  // The page-side part is the function expression from the script file, called once.
  EXPECT_EQ(script.rfind(bridge::script_source::mouse_buttons().substr(0, 40), 0), 0u);
  // The first and last occurrences match, so the function expression appears once.
  EXPECT_EQ(script.find("(function (init)"), script.rfind("(function (init)"));
}

}  // namespace
}  // namespace zelvar::lifecycle_test
