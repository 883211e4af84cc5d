// The headless platform is the ground every shell test stands on: its loop, its geometry and
// its user actions must behave like a window system, or the shell tests prove nothing.
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zelvar::platform {
namespace {

// Records app callbacks as strings so tests can compare their order. on_reopen returns
// reopen_answer, which lets a test choose the shell's answer.
struct RecordingAppEvents : AppEvents {
  std::vector<std::string> log;
  bool reopen_answer = true;
  void on_ready() override { log.push_back("ready"); }
  bool on_reopen(bool visible) override {
    log.push_back(visible ? "reopen visible" : "reopen hidden");
    return reopen_answer;
  }
  void on_terminate() override { log.push_back("terminate"); }
  void on_menu_activated(std::uint64_t token) override {
    log.push_back("menu " + std::to_string(token));
  }
};

// Logs window callbacks in order, and keeps sizes, positions and drags separately for checking
// values; file drags are not written to log.
struct RecordingWindowEvents : WindowEvents {
  std::vector<std::string> log;
  std::vector<Size> sizes;
  std::vector<Point> positions;
  std::vector<FileDrag> drags;
  void on_close_requested() override { log.push_back("close-requested"); }
  void on_destroyed() override { log.push_back("destroyed"); }
  void on_resized(Size s) override {
    log.push_back("resized");
    sizes.push_back(s);
  }
  void on_moved(Point p) override {
    log.push_back("moved");
    positions.push_back(p);
  }
  void on_focus_changed(bool f) override { log.push_back(f ? "focus" : "blur"); }
  // std::to_string on a double prints six decimals, so a scale of 2.0 logs as "scale 2.000000".
  void on_scale_changed(double s, Size) override { log.push_back("scale " + std::to_string(s)); }
  void on_theme_changed(Theme t) override { log.push_back(t == Theme::Dark ? "dark" : "light"); }
  void on_file_drag(const FileDrag& d) override { drags.push_back(d); }
};

// Keeps each scheme responder instead of answering, so a test can answer later, twice, or after
// the web view is gone.
struct RecordingWebViewEvents : WebViewEvents {
  std::vector<std::pair<std::string, SchemeResponder>> pending;
  std::vector<std::string> log;
  void on_scheme_request(const std::string& scheme, SchemeRequest request,
                         SchemeResponder respond) override {
    pending.emplace_back(scheme + " " + request.uri, std::move(respond));
  }
  void on_script_message(std::string message, std::string url) override {
    log.push_back("message " + message + " from " + url);
  }
  void on_page_load(PageLoadStage stage, const std::string& url) override {
    log.push_back((stage == PageLoadStage::Started ? "started " : "finished ") + url);
  }
  bool grant_media_capture(const std::string& origin) override {
    // Only this exact origin string is granted; every other origin is refused.
    return origin == "https://app.zelvar.example";
  }
  void on_extra_mouse_button(const ExtraMouseButton& e) override {
    log.push_back("button " + std::to_string(e.button));
  }
};

// Tasks posted before run() wait until on_ready has been delivered. The quit in the second task
// stops the loop before the third task.
TEST(HeadlessLoop, RunsReadyThenPostedTasksInOrderUntilQuit) {
  HeadlessPlatform platform;
  RecordingAppEvents events;
  std::vector<int> order;
  platform.post([&] { order.push_back(1); });
  platform.post([&] {
    order.push_back(2);
    platform.quit();
  });
  platform.post([&] { order.push_back(3); });  // behind the quit: never runs
  platform.run(events);
  EXPECT_EQ(events.log, std::vector<std::string>{"ready"});
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(platform.loop_ended());
  // Once the loop has ended, post() reports that the task was not accepted.
  EXPECT_FALSE(platform.post([] {}));
}

// The task is posted from another thread, but must execute on the thread that called run(), which
// is the test's own thread.
TEST(HeadlessLoop, TasksFromOtherThreadsRunOnTheLoopThread) {
  HeadlessPlatform platform;
  RecordingAppEvents events;
  std::thread::id ran_on;
  std::thread poster([&] {
    platform.post([&] {
      ran_on = std::this_thread::get_id();
      platform.quit();
    });
  });
  platform.run(events);
  poster.join();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// Once the test's reference is reset, the promise is owned only by the queued task. terminate()
// ends the loop before that task runs, and destroying the task destroys the promise unfulfilled,
// so future.get() throws std::future_error (broken promise).
TEST(HeadlessLoop, TasksLeftAtTheEndAreDestroyedSoWaitersSeeThemDropped) {
  HeadlessPlatform platform;
  RecordingAppEvents events;
  auto promise = std::make_shared<std::promise<int>>();
  auto future = promise->get_future();
  platform.post([&] { platform.terminate(); });
  platform.post([promise] { promise->set_value(1); });
  promise.reset();
  platform.run(events);
  EXPECT_THROW(future.get(), std::future_error);
  EXPECT_EQ(events.log, (std::vector<std::string>{"ready", "terminate"}));
}

// adopt_main_thread makes this thread the loop thread without calling run(). pump_until executes
// posted tasks until the predicate holds, which unblocks the worker's future.get(); without
// pumping, both sides would wait forever.
TEST(HeadlessLoop, PumpUntilServesAnotherThreadWaitingForTheMainThread) {
  HeadlessPlatform platform;
  platform.adopt_main_thread();
  std::atomic<bool> answered{false};
  std::thread worker([&] {
    std::promise<int> reply;
    auto future = reply.get_future();
    platform.post([&] { reply.set_value(42); });
    answered = future.get() == 42;
  });
  EXPECT_TRUE(platform.pump_until([&] { return answered.load(); }));
  worker.join();
  // The reply task ran on the adopted thread, so the platform records no thread violations.
  EXPECT_EQ(platform.thread_violations(), 0);
}

// Horizontally the window is centred in the work area; vertically the gap above is positive but
// smaller than the gap below. The content keeps the requested 1280x800, and the outer frame adds
// kHeadlessTitleBarHeight on top.
TEST(HeadlessWindowGeometry, StandardPlacementIsCentredAndAboveTheMiddle) {
  HeadlessPlatform platform;
  RecordingWindowEvents events;
  WindowSpec spec;
  spec.size = {1280, 800};
  auto window = platform.create_window(spec, events);
  ASSERT_TRUE(window.ok());
  Rect outer = (*window)->outer_frame();
  Rect content = (*window)->content_frame();
  const Rect work = platform.screens().front().work_area;
  EXPECT_EQ(outer.position.x, (work.size.width - outer.size.width) / 2);
  double above = outer.position.y - work.position.y;
  double below = work.position.y + work.size.height - (outer.position.y + outer.size.height);
  EXPECT_GT(above, 0);
  EXPECT_LT(above, below);
  EXPECT_EQ(content.size.width, 1280);
  EXPECT_EQ(content.size.height, 800);
  EXPECT_EQ(outer.size.height - content.size.height, kHeadlessTitleBarHeight);
  EXPECT_EQ(content.position.y - outer.position.y, kHeadlessTitleBarHeight);
}

TEST(HeadlessWindowGeometry, UserResizeStopsAtTheMinimumAndTheWebViewFollows) {
  HeadlessPlatform platform;
  RecordingWindowEvents events;
  RecordingWebViewEvents web_events;
  WindowSpec spec;
  spec.size = {1280, 800};
  spec.min_size = Size{800, 600};
  auto window = platform.create_window(spec, events);
  auto webview = (*window)->add_webview(WebViewSpec{}, web_events);
  auto* headless = HeadlessPlatform::as_headless(window->get());
  // With a minimum of 800x600, a request of 300x900 is reported as 800x900: the width is clamped
  // and the height kept. The web view's frame follows the clamped width.
  headless->resize_to({300, 900});
  ASSERT_EQ(events.sizes.size(), 1u);
  EXPECT_EQ(events.sizes[0].width, 800);
  EXPECT_EQ(events.sizes[0].height, 900);
  EXPECT_EQ((*webview)->frame().size.width, 800);
  headless->move_to({10, 40});
  ASSERT_EQ(events.positions.size(), 1u);
  EXPECT_EQ(events.positions[0].x, 10);
  // The reported position is offset by the title-bar height in y only, so move_to({10, 40})
  // reports (10, 40 + kHeadlessTitleBarHeight).
  EXPECT_EQ(events.positions[0].y, 40 + kHeadlessTitleBarHeight);
}

TEST(HeadlessWindowGeometry, MovingOntoAScreenWithAnotherScaleReportsTheScale) {
  HeadlessPlatform platform;
  // The second screen copies the first and differs only in name, x origin (1920) and scale 2.0, so
  // x = 2000 lands on it.
  Screen left = default_headless_screens().front();
  Screen right = left;
  right.name = "Monitor #2";
  right.bounds.position.x = 1920;
  right.work_area.position.x = 1920;
  right.scale_factor = 2.0;
  platform.set_screens({left, right});
  RecordingWindowEvents events;
  auto window = platform.create_window(WindowSpec{}, events);
  HeadlessPlatform::as_headless(window->get())->move_to({2000, 100});
  // The move is reported first, then the new scale.
  EXPECT_EQ(events.log, (std::vector<std::string>{"moved", "scale 2.000000"}));
  EXPECT_EQ((*window)->scale_factor(), 2.0);
}

// close() hides the window at once, but on_destroyed arrives only when the loop is pumped.
TEST(HeadlessWindowLifecycle, CloseIsReportedLaterAsDestroyed) {
  HeadlessPlatform platform;
  platform.adopt_main_thread();
  RecordingWindowEvents events;
  auto window = platform.create_window(WindowSpec{}, events);
  (*window)->close();
  EXPECT_TRUE(events.log.empty());
  EXPECT_FALSE((*window)->state().visible);
  platform.pump();
  EXPECT_EQ(events.log, std::vector<std::string>{"destroyed"});
}

// The owner destroys the window object inside its own on_destroyed. The test requires the platform
// to tolerate this and to list no windows afterwards.
TEST(HeadlessWindowLifecycle, ClosingTheWindowFromItsDestroyedEventIsSafe) {
  HeadlessPlatform platform;
  platform.adopt_main_thread();
  struct Owner : RecordingWindowEvents {
    std::unique_ptr<Window> window;
    void on_destroyed() override { window.reset(); }
  } events;
  events.window = std::move(platform.create_window(WindowSpec{}, events)).value();
  events.window->close();
  platform.pump();
  EXPECT_EQ(events.window, nullptr);
  EXPECT_TRUE(platform.windows().empty());
}

TEST(HeadlessWindowLifecycle, FocusMovesBetweenWindows) {
  HeadlessPlatform platform;
  RecordingWindowEvents a_events, b_events;
  auto a = platform.create_window(WindowSpec{}, a_events);
  auto b = platform.create_window(WindowSpec{}, b_events);
  // The most recently created window holds focus; focusing a then sends exactly one blur to b and
  // one focus to a.
  EXPECT_EQ(platform.focused_window(), HeadlessPlatform::as_headless(b->get()));
  HeadlessPlatform::as_headless(a->get())->focus();
  EXPECT_EQ(b_events.log, std::vector<std::string>{"blur"});
  EXPECT_EQ(a_events.log, std::vector<std::string>{"focus"});
  EXPECT_EQ(platform.focused_window(), HeadlessPlatform::as_headless(a->get()));
}

// A drag reaches on_file_drag only when the window has a web view that accepts drops. With no web
// view, or only one with file_drop = false, nothing is reported; a default WebViewSpec accepts
// drops.
TEST(HeadlessWindowLifecycle, FileDragsReachTheShellOnlyWhenAWebViewTakesDrops) {
  HeadlessPlatform platform;
  RecordingWindowEvents events;
  RecordingWebViewEvents web_events;
  auto window = platform.create_window(WindowSpec{}, events);
  auto* headless = HeadlessPlatform::as_headless(window->get());
  headless->drag_enter({"/tmp/a"}, {1, 2});
  EXPECT_TRUE(events.drags.empty());
  WebViewSpec no_drop;
  no_drop.file_drop = false;
  auto webview = (*window)->add_webview(no_drop, web_events);
  headless->drag_enter({"/tmp/a"}, {1, 2});
  EXPECT_TRUE(events.drags.empty());
  auto dropping = (*window)->add_webview(WebViewSpec{}, web_events);
  headless->drop({"/tmp/a", "/tmp/b"}, {5, 6});
  ASSERT_EQ(events.drags.size(), 1u);
  EXPECT_EQ(events.drags[0].kind, FileDrag::Kind::Drop);
  EXPECT_EQ(events.drags[0].paths, (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
  EXPECT_EQ(events.drags[0].position.x, 5);
}

TEST(HeadlessWebViewPage, SchemeRequestsAreAnsweredOnceAndDroppedWhenThePageIsGone) {
  HeadlessPlatform platform;
  platform.adopt_main_thread();
  RecordingWindowEvents events;
  RecordingWebViewEvents web_events;
  auto window = platform.create_window(WindowSpec{}, events);
  WebViewSpec spec;
  spec.schemes = {"ipc"};
  auto webview = std::move((*window)->add_webview(spec, web_events)).value();
  auto* page = HeadlessPlatform::as_headless(webview.get());

  // A scheme the web view did not register yields no request object and no callback.
  EXPECT_EQ(page->send_scheme_request("other", SchemeRequest{"other://x", "GET", {}, ""}), nullptr);
  auto first = page->send_scheme_request("ipc", SchemeRequest{"ipc://localhost/a", "POST", {}, ""});
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(web_events.pending.size(), 1u);
  EXPECT_EQ(web_events.pending[0].first, "ipc ipc://localhost/a");
  EXPECT_FALSE(first->answered());
  web_events.pending[0].second(SchemeResponse{200, {{"Content-Type", "text/plain"}}, "ok"});
  // A second answer is counted but does not replace the first: the body stays "ok".
  web_events.pending[0].second(SchemeResponse{500, {}, "again"});
  EXPECT_EQ(first->answer_count(), 2);
  EXPECT_EQ(first->response().body, "ok");
  // The header lookup matches "Content-Type" when given "content-type", so names compare
  // case-insensitively.
  EXPECT_EQ(first->header("content-type"), "text/plain");

  auto second =
      page->send_scheme_request("ipc", SchemeRequest{"ipc://localhost/b", "POST", {}, ""});
  // Destroying the web view makes later answers to its pending requests have no effect.
  webview.reset();
  web_events.pending[1].second(SchemeResponse{200, {}, "late"});
  EXPECT_FALSE(second->answered());
}

// A message, a navigation (started and then finished) and an extra mouse button reach the web-view
// callbacks in order. The navigation updates url(), and media capture requests are decided by
// grant_media_capture.
TEST(HeadlessWebViewPage, PageActionsReachTheShell) {
  HeadlessPlatform platform;
  RecordingWindowEvents events;
  RecordingWebViewEvents web_events;
  auto window = platform.create_window(WindowSpec{}, events);
  auto webview = std::move((*window)->add_webview(WebViewSpec{}, web_events)).value();
  auto* page = HeadlessPlatform::as_headless(webview.get());
  EXPECT_TRUE(page->post_message("{}", "https://app.zelvar.example/"));
  page->navigate("https://app.zelvar.example/next");
  ExtraMouseButton button;
  button.button = 4;
  page->press_extra_button(button);
  EXPECT_EQ(web_events.log,
            (std::vector<std::string>{"message {} from https://app.zelvar.example/",
                                      "started https://app.zelvar.example/next",
                                      "finished https://app.zelvar.example/next", "button 4"}));
  EXPECT_EQ(webview->url(), "https://app.zelvar.example/next");
  EXPECT_TRUE(page->request_media_capture("https://app.zelvar.example"));
  EXPECT_FALSE(page->request_media_capture("https://elsewhere.example"));
}

// predefined and submenu start from item, so the token and text are set the same way before kind
// is overridden.
MenuNode item(std::uint64_t token, std::string text) {
  MenuNode node;
  node.kind = MenuNode::Kind::Item;
  node.token = token;
  node.text = std::move(text);
  return node;
}

MenuNode predefined(std::uint64_t token, std::string text, PredefinedAction action) {
  MenuNode node = item(token, std::move(text));
  node.kind = MenuNode::Kind::Predefined;
  node.action = action;
  return node;
}

MenuNode submenu(std::uint64_t token, std::string text, std::vector<MenuNode> children) {
  MenuNode node = item(token, std::move(text));
  node.kind = MenuNode::Kind::Submenu;
  node.children = std::move(children);
  return node;
}

// Tokens 1–9 form a three-submenu bar. Only the plain item "Open" produces an on_menu_activated
// ("menu 3"). Disabled items, submenus themselves and unknown paths return false. Predefined
// actions act directly: About records a panel, Close Window sends close-requested, Minimize
// minimizes, and Quit terminates and ends the loop.
TEST(HeadlessMenus, ChoosingItemsReportsOrPerformsTheirAction) {
  HeadlessPlatform platform;
  RecordingAppEvents app_events;
  RecordingWindowEvents window_events;
  // start() delivers on_ready, the first log entry, and leaves the test free to drive the
  // platform.
  platform.start(app_events);
  auto window = platform.create_window(WindowSpec{}, window_events);

  AppMenu menu;
  menu.bar.kind = MenuNode::Kind::Menu;
  MenuNode disabled = item(4, "Disabled");
  disabled.enabled = false;
  MenuNode about = predefined(5, "About Zelvar", PredefinedAction::About);
  about.about = AboutInfo{};
  about.about->name = "Zelvar";
  menu.bar.children = {
      submenu(1, "Zelvar", {about, predefined(6, "Quit Zelvar", PredefinedAction::Quit)}),
      submenu(2, "File",
              {item(3, "Open"), disabled,
               predefined(7, "Close Window", PredefinedAction::CloseWindow)}),
      submenu(8, "Window", {predefined(9, "Minimize", PredefinedAction::Minimize)}),
  };
  platform.set_app_menu(menu);

  EXPECT_TRUE(platform.choose_menu_path({"File", "Open"}));
  EXPECT_FALSE(platform.choose_menu_item(4));
  EXPECT_FALSE(platform.choose_menu_item(2));
  EXPECT_FALSE(platform.choose_menu_path({"File", "Missing"}));
  EXPECT_TRUE(platform.choose_menu_item(5));
  ASSERT_EQ(platform.about_panels().size(), 1u);
  EXPECT_EQ(platform.about_panels()[0].name, "Zelvar");
  EXPECT_TRUE(platform.choose_menu_path({"File", "Close Window"}));
  EXPECT_EQ(window_events.log, std::vector<std::string>{"close-requested"});
  EXPECT_TRUE(platform.choose_menu_path({"Window", "Minimize"}));
  EXPECT_TRUE((*window)->state().minimized);
  EXPECT_TRUE(platform.choose_menu_path({"Zelvar", "Quit Zelvar"}));
  EXPECT_EQ(app_events.log, (std::vector<std::string>{"ready", "menu 3", "terminate"}));
  EXPECT_TRUE(platform.loop_ended());
}

// With only a hidden window, reopen reports "hidden"; once a visible window exists it reports
// "visible". Each time it returns whatever on_reopen answers.
TEST(HeadlessSystem, ReopenReportsVisibilityAndReturnsTheShellsAnswer) {
  HeadlessPlatform platform;
  RecordingAppEvents app_events;
  platform.start(app_events);
  RecordingWindowEvents window_events;
  WindowSpec hidden;
  hidden.visible = false;
  auto window = platform.create_window(hidden, window_events);
  app_events.reopen_answer = false;
  EXPECT_FALSE(platform.reopen());
  auto shown = platform.create_window(WindowSpec{}, window_events);
  app_events.reopen_answer = true;
  EXPECT_TRUE(platform.reopen());
  EXPECT_EQ(app_events.log, (std::vector<std::string>{"ready", "reopen hidden", "reopen visible"}));
}

TEST(HeadlessSystem, ThemeChangeReachesEveryWindowOnce) {
  HeadlessPlatform platform;
  RecordingWindowEvents a, b;
  auto wa = platform.create_window(WindowSpec{}, a);
  auto wb = platform.create_window(WindowSpec{}, b);
  platform.set_theme(Theme::Dark);
  // Setting the theme it already has notifies no one, so each window logs "dark" exactly once.
  platform.set_theme(Theme::Dark);
  EXPECT_EQ(a.log, std::vector<std::string>{"dark"});
  EXPECT_EQ(b.log, std::vector<std::string>{"dark"});
  EXPECT_EQ((*wa)->theme(), Theme::Dark);
}

}  // namespace
}  // namespace zelvar::platform
