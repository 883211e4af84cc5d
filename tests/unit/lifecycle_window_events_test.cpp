// What the page hears when the user handles the window: names, targets and physical payloads.
#include <gtest/gtest.h>

#include "bridge/event_scripts.h"
#include "lifecycle_test_shell.h"

namespace zelvar::lifecycle_test {
namespace {

using bridge::EventRecipient;
using Kind = EventRecipient::Kind;
namespace ev = bridge::native_event;

// One user action on the main window: the event the listener hears, the recipient kind it uses,
// the action, the expected payload and the expected family log line.
struct WindowEventCase {
  const char* what;
  std::string_view event;
  Kind listener;
  std::function<void(platform::HeadlessPlatform&, platform::HeadlessWindow&)> act;
  std::string payload_json;
  const char* family_line;
};

TEST(LifecycleWindowEvents, UserActionsReachThePageInPhysicalPixels) {
  using P = platform::HeadlessPlatform;
  using W = platform::HeadlessWindow;
  const WindowEventCase cases[] = {
      {"resize", ev::kResize, Kind::Window,
       [](P&, W& w) {
         // With scale 2, 900.25 × 2 = 1800.5 rounds to 1801 and 700 becomes 1400.
         w.resize_to({900.25, 700});
       },
       R"({"height":1400,"width":1801})", "window main resized"},
      {"move", ev::kMove, Kind::WebviewWindow,
       [](P&, W& w) {
         // x is -10.25 × 2 = -20.5, which rounds away from zero to -21.
         w.move_to({-10.25, 40});
       },
       // The content area sits one title bar below the outer frame.
       R"({"x":-21,"y":136})", "window main moved"},
      {"blur", ev::kBlur, Kind::Window, [](P&, W& w) { w.blur(); }, "null", "window main blurred"},
      {"focus", ev::kFocus, Kind::Window,
       [](P&, W& w) {
         w.blur();
         w.focus();
       },
       "null", "window main focused"},
      {"scale", ev::kScaleChange, Kind::Window, [](P&, W& w) { w.change_scale(3); },
       R"({"scaleFactor":3.0,"size":{"height":2400,"width":3840}})", "window main scale"},
      {"theme", ev::kThemeChanged, Kind::Window,
       [](P& p, W&) { p.set_theme(platform::Theme::Dark); }, R"("dark")", "window main theme"},
      {"drag-enter", ev::kDragEnter, Kind::AnyLabel,
       [](P&, W& w) {
         // Drag positions are scaled but not rounded: 1.5, 2 becomes 3.0, 4.0. The paths pass
         // through unchanged, spaces included.
         w.drag_enter({"/tmp/a b", "/tmp/c"}, {1.5, 2});
       },
       R"({"paths":["/tmp/a b","/tmp/c"],"position":{"x":3.0,"y":4.0}})", "window main file-drag"},
      {"drag-over", ev::kDragOver, Kind::AnyLabel,
       [](P&, W& w) {
         // 10, 0.25 becomes 20.0, 0.5; fractions survive, unlike the integer sizes.
         w.drag_over({10, 0.25});
       },
       R"({"position":{"x":20.0,"y":0.5}})", "window main file-drag"},
      {"drag-drop", ev::kDragDrop, Kind::AnyLabel,
       [](P&, W& w) {
         w.drop({"/tmp/a b", "/tmp/c"}, {0, 0});
       },
       R"({"paths":["/tmp/a b","/tmp/c"],"position":{"x":0.0,"y":0.0}})", "window main file-drag"},
      {"drag-leave", ev::kDragLeave, Kind::AnyLabel, [](P&, W& w) { w.drag_leave(); }, "null",
       "window main file-drag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestShell shell;
    auto screens = platform::default_headless_screens();
    // Doubles every logical value, so the payloads show the conversion.
    screens[0].scale_factor = 2.0;
    shell.platform->set_screens(screens);
    std::vector<std::string> scripts;
    bridge::EventId id = 0;
    shell.then([&] {
      id = shell.listen(c.event, EventRecipient::labelled(c.listener, "main"));
      // Discards earlier scripts so only the action's deliveries are captured.
      shell.main_page()->take_evaluated_scripts();
      c.act(*shell.platform, *shell.main_window());
      // Taken in the same step as the action, so delivery must happen inside the platform call.
      scripts = shell.main_page()->take_evaluated_scripts();
      shell.platform->terminate();
    });
    auto code = shell.run();
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_NE(std::find(scripts.begin(), scripts.end(),
                        bridge::delivery_script(c.event, c.payload_json, {id})),
              scripts.end())
        << (scripts.empty() ? std::string("no script") : scripts.back());
    EXPECT_TRUE(shell.logged(c.family_line));
  }
}

// Two of the five listeners are addressed, and both ids must arrive in a single delivery script.
TEST(LifecycleWindowEvents, WindowEventsDoNotReachListenersAddressedElsewhere) {
  // A resize is for Window/WebviewWindow "main" (and Any); AnyLabel and Webview "main" miss it.
  TestShell shell;
  std::vector<std::string> scripts;
  std::vector<bridge::EventId> receiving;
  shell.then([&] {
    receiving.push_back(shell.listen(ev::kResize, EventRecipient::labelled(Kind::Window, "main")));
    shell.listen(ev::kResize, EventRecipient::labelled(Kind::AnyLabel, "main"));
    receiving.push_back(shell.listen(ev::kResize, EventRecipient::any()));
    shell.listen(ev::kResize, EventRecipient::labelled(Kind::Webview, "main"));
    shell.listen(ev::kResize, EventRecipient::labelled(Kind::Window, "other"));
    shell.main_page()->take_evaluated_scripts();
    // The screens are not changed here, so the payload equals the requested size.
    shell.main_window()->resize_to({1000, 900});
    scripts = shell.main_page()->take_evaluated_scripts();
    shell.platform->terminate();
  });
  ASSERT_TRUE(shell.run().ok());
  ASSERT_EQ(scripts.size(), 1u);
  // The hub lists ids in no particular order; accept either.
  std::vector<bridge::EventId> reversed(receiving.rbegin(), receiving.rend());
  const std::string payload = R"({"height":900,"width":1000})";
  EXPECT_TRUE(scripts[0] == bridge::delivery_script(ev::kResize, payload, receiving) ||
              scripts[0] == bridge::delivery_script(ev::kResize, payload, reversed))
      << scripts[0];
}

TEST(LifecycleWindowEvents, TheDestroyedWindowsOwnPageDoesNotHearItsDestroyedEvent) {
  TestShell shell;
  platform::HeadlessWebView* page = nullptr;
  bool native_heard = false;
  std::vector<std::string> page_scripts_then;
  // A native listener runs after the page delivery, while the page object still exists.
  shell.hub->listen_native(std::string(ev::kDestroyed), EventRecipient::any(),
                           [&](bridge::EventId, const std::string&) {
                             native_heard = true;
                             // page is set only in the step, so this reads the page that was open
                             // when the close began.
                             if (page) page_scripts_then = page->evaluated_scripts();
                           });
  shell.then([&] {
    shell.listen(ev::kDestroyed, EventRecipient::labelled(Kind::Window, "main"));
    page = shell.main_page();
    page->take_evaluated_scripts();
    shell.main_window()->click_close();
  });
  ASSERT_TRUE(shell.run().ok());
  EXPECT_TRUE(native_heard);
  for (const auto& script : page_scripts_then)
    EXPECT_EQ(script.find(ev::kDestroyed), std::string::npos) << script;
  EXPECT_TRUE(shell.logged("window main destroyed (unregistered)"));
  // Closing the window also removes its webview from the platform.
  EXPECT_TRUE(shell.platform->webviews().empty());
}

}  // namespace
}  // namespace zelvar::lifecycle_test
