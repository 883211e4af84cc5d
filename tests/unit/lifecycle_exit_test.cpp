// How a session ends: closing the window, the close-request rule, Quit, reopen, and failures.
#include <gtest/gtest.h>

#include "bridge/event_scripts.h"
#include "lifecycle_test_shell.h"

namespace zelvar::lifecycle_test {
namespace {

using bridge::EventRecipient;
using bridge::native_event::kCloseRequested;
using Kind = EventRecipient::Kind;

// True when the page ran exactly this script text; partial matches do not count.
bool evaluated(const std::vector<std::string>& scripts, const std::string& script) {
  return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
}

// One tracked resource goes into each handle table: the app's, the main window's and the main
// webview's. Each flag flips only when its table drops the resource, so all three true means every
// table was emptied before run returned.
TEST(LifecycleExit, ClosingTheWindowWithoutACloseListenerEndsWithZeroAfterTheCleanUp) {
  TestShell shell;
  bool app_handle_released = false, window_handle_released = false, webview_handle_released = false;
  shell.then([&] {
    ASSERT_TRUE(shell.app->handles().add(std::make_shared<TrackedResource>(app_handle_released)));
    ASSERT_TRUE(shell.app->find_window("main")->handles().add(
        std::make_shared<TrackedResource>(window_handle_released)));
    ASSERT_TRUE(shell.app->find_webview("main")->handles().add(
        std::make_shared<TrackedResource>(webview_handle_released)));
    // No close-requested listener is registered, so the click closes the only window, and the
    // session then asks to exit and exits.
    shell.main_window()->click_close();
  });
  auto code = shell.run();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(app_handle_released);
  EXPECT_TRUE(window_handle_released);
  EXPECT_TRUE(webview_handle_released);
  // The close request, then the destroyed window already out of the registries, then the
  // exit request and the exit.
  std::vector<std::string> tail(shell.log.end() - 4, shell.log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"window main close-requested",
                                            "window main destroyed (unregistered)",
                                            "exit-requested", "exit"}));
  // After the run the webview is unregistered and the platform has no windows left. Posting fails
  // because the loop has ended.
  EXPECT_EQ(shell.app->find_webview("main"), nullptr);
  EXPECT_TRUE(shell.platform->windows().empty());
  EXPECT_FALSE(shell.platform->post([] {}));
}

// Runs the close test once for each recipient kind that addresses the window itself.
class CloseListenerTarget : public testing::TestWithParam<Kind> {};

TEST_P(CloseListenerTarget, APageListenerForTheWindowKeepsItOpenAndReceivesTheEvent) {
  TestShell shell;
  bridge::EventId id = 0;
  shell.then([&] {
    // A listener aimed at window "main" overrides the default close, so the click only emits the
    // event.
    id = shell.listen(kCloseRequested, EventRecipient::labelled(GetParam(), "main"));
    shell.main_window()->click_close();
  });
  bool stayed_open = false;
  std::vector<std::string> scripts;
  // This step runs after the click's step; the window must still exist, be open and be visible.
  // Terminating then ends the loop with code 0.
  shell.then([&] {
    auto* window = shell.main_window();
    stayed_open = window && !window->closed() && window->state().visible;
    scripts = shell.main_page()->evaluated_scripts();
    shell.platform->terminate();
  });
  auto code = shell.run();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(stayed_open);
  // The close request carries a null payload and is delivered to exactly the one listener id.
  EXPECT_TRUE(evaluated(scripts, bridge::delivery_script(kCloseRequested, "null", {id})));
  EXPECT_TRUE(shell.logged("window main close-requested"));
  EXPECT_FALSE(shell.logged("window main destroyed (unregistered)"));
  // Termination produces "exit" without "exit-requested", and the window is never destroyed.
  EXPECT_FALSE(shell.logged("exit-requested"));
  EXPECT_TRUE(shell.logged("exit"));
}

INSTANTIATE_TEST_SUITE_P(WindowTargets, CloseListenerTarget,
                         testing::Values(Kind::Window, Kind::WebviewWindow));

TEST(LifecycleExit, ListenersThatDoNotTargetTheWindowDoNotPreventTheClose) {
  const EventRecipient targets[] = {
      EventRecipient::any(),
      EventRecipient::labelled(Kind::AnyLabel, "main"),
      EventRecipient::labelled(Kind::Webview, "main"),
      EventRecipient::labelled(Kind::Window, "other"),
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(std::string(bridge::kind_name(target.kind)) + " " + target.label);
    // Each target gets a fresh shell, because every close ends its session.
    TestShell shell;
    bridge::EventId id = 0;
    std::vector<std::string> scripts;
    shell.then([&] {
      id = shell.listen(kCloseRequested, target);
      shell.main_window()->click_close();
      // Read in the same step as the click, so the delivery must already have happened inside
      // click_close.
      scripts = shell.main_page()->evaluated_scripts();
    });
    auto code = shell.run();
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(shell.logged("exit-requested"));
    // An Any listener still hears the request on its way out; the others are not addressed.
    std::vector<bridge::EventId> ids;
    // For the other targets the expected script carries an empty id list. It is still looked for
    // among the evaluated scripts.
    if (target.kind == Kind::Any) ids.push_back(id);
    EXPECT_TRUE(evaluated(scripts, bridge::delivery_script(kCloseRequested, "null", ids)));
  }
}

TEST(LifecycleExit, QuitFromTheMenuEndsWithZeroWithoutACloseRequest) {
  TestShell shell;
  bool released = false;
  shell.then([&] {
    ASSERT_TRUE(shell.app->handles().add(std::make_shared<TrackedResource>(released)));
    // A window-targeted close listener is registered, yet Quit ignores it.
    shell.listen(kCloseRequested, EventRecipient::labelled(Kind::Window, "main"));
    platform::AppMenu menu;
    menu.bar.kind = platform::MenuNode::Kind::Menu;
    platform::MenuNode quit;
    quit.kind = platform::MenuNode::Kind::Predefined;
    quit.action = platform::PredefinedAction::Quit;
    quit.text = "Quit Zelvar";
    quit.token = 2;
    platform::MenuNode app_menu;
    app_menu.kind = platform::MenuNode::Kind::Submenu;
    app_menu.text = "Zelvar";
    app_menu.token = 1;
    app_menu.children = {quit};
    // The bar holds one submenu "Zelvar" (token 1), whose only child is the predefined Quit item
    // (token 2). choose_menu_path finds items by their text.
    menu.bar.children = {app_menu};
    shell.platform->set_app_menu(menu);
    // Clears the scripts from start-up so the emptiness check below covers only what Quit caused.
    shell.main_page()->take_evaluated_scripts();
    EXPECT_TRUE(shell.platform->choose_menu_path({"Zelvar", "Quit Zelvar"}));
    // The quit ran to its end inside the choice; the page heard nothing.
    EXPECT_TRUE(shell.platform->loop_ended());
    EXPECT_TRUE(shell.main_page()->evaluated_scripts().empty());
  });
  auto code = shell.run();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  // Quit still releases the app's handle table.
  EXPECT_TRUE(released);
  EXPECT_FALSE(shell.logged("window main close-requested"));
  EXPECT_FALSE(shell.logged("exit-requested"));
  // No close request and no exit request were logged; the last logged event is "exit".
  EXPECT_EQ(shell.log.back(), "exit");
}

TEST(LifecycleExit, ReopenIsAnsweredWithTheVisibilityAndCreatesNothing) {
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    TestShell shell(
        [&](app::AppContext& context) { context.manifest.windows[0].visible = visible; });
    // Starts opposite to the expected answer, so the check only passes if reopen wrote it.
    bool answer = !visible;
    std::size_t windows = 0;
    shell.then([&] {
      answer = shell.platform->reopen();
      windows = shell.platform->windows().size();
      shell.platform->terminate();
    });
    auto code = shell.run();
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(answer, visible);
    EXPECT_TRUE(shell.logged(visible ? "reopen visible" : "reopen hidden"));
    // The platform still has only the main window, so reopen created none.
    EXPECT_EQ(windows, 1u);
  }
}

TEST(LifecycleExit, AFailureInsideAnEventCallbackStopsTheLoopWithAnError) {
  bool ran_after_failure = false;
  // The hook throws only on a resize notice, so start-up and other events pass through.
  TestShell shell({}, [](const shell::ShellEvent& event) {
    if (auto* e = std::get_if<shell::WindowEventNotice>(&event);
        e && e->kind == shell::WindowEventNotice::Kind::Resized)
      throw std::runtime_error("family fault");
  });
  shell.then([&] { shell.main_window()->resize_to({900, 700}); });
  // Posted behind the failing step; the loop must stop before reaching it.
  shell.then([&] { ran_after_failure = true; });
  auto code = shell.run();
  ASSERT_FALSE(code.ok());
  // run returns an error whose text includes the exception's message, and no exit event is logged.
  EXPECT_NE(code.error().find("family fault"), std::string::npos);
  EXPECT_FALSE(ran_after_failure);
  EXPECT_FALSE(shell.logged("exit"));
}

TEST(LifecycleExit, MenuActivationsReachTheFamiliesThroughTheLoop) {
  TestShell shell;
  shell.then([&] {
    platform::AppMenu menu;
    menu.bar.kind = platform::MenuNode::Kind::Menu;
    platform::MenuNode item;
    item.text = "Reload";
    // A plain item with default kind; its token is the value the menu event reports.
    item.token = 41;
    menu.bar.children = {item};
    shell.platform->set_app_menu(menu);
    // The platform accepts the activation, but the family has not been told yet.
    EXPECT_TRUE(shell.platform->choose_menu_item(41));
    // Posted, not delivered from inside the platform's report.
    EXPECT_FALSE(shell.logged("menu 41"));
    // Posted after the activation's own post, so the menu event is handled before the loop ends.
    shell.then([&] { shell.platform->terminate(); });
  });
  auto code = shell.run();
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_TRUE(shell.logged("menu 41"));
}

}  // namespace
}  // namespace zelvar::lifecycle_test
