// The window and webview query families as the page sees them: labels, reply shapes in
// physical pixels, monitors, the pointer and the maximize toggle.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/window/webview_family.h"
#include "commands/window/window_family.h"
#include "events_fake_shell.h"

namespace zelvar::events_test {
namespace {

using bridge::Json;

// Expected reply for the first fixture display, in physical pixels: its logical bounds
// {{0,0},{1440,900}} and work area {{0,25},{1440,800}} are multiplied by its scale factor 2.0,
// giving a size of 2880×1800 and a work-area origin at y 50.
const char* const kPrimaryMonitor =
    R"({"name":"Monitor #1","size":{"width":2880,"height":1800},"position":{"x":0,"y":0},)"
    R"("workArea":{"position":{"x":0,"y":50},"size":{"width":2880,"height":1600}},"scaleFactor":2.0})";
// Expected reply for the second fixture display: its scale factor is 1.0, so its physical values
// equal its logical bounds, and its absent name (std::nullopt) is serialised as JSON null.
const char* const kSecondMonitor =
    R"({"name":null,"size":{"width":1920,"height":1080},"position":{"x":1440,"y":0},)"
    R"("workArea":{"position":{"x":1440,"y":0},"size":{"width":1920,"height":1050}},"scaleFactor":1.0})";

class WindowQueriesTest : public ::testing::Test {
 protected:
  // The main window's scale is 2, so every logical geometry value set here is doubled in the
  // replies. For example, content x 100.25 becomes 200.5 and rounds to 201, and the web view's
  // width 790.5 becomes 1581.
  WindowQueriesTest() {
    auto& window = shell.main_window();
    window.scale = 2;
    window.content = {{100.25, 80}, {800, 600}};
    window.outer = {{100.25, 52}, {800, 628}};
    window.title_text = "Zelvar";
    shell.main_webview().frame_rect = {{10.25, 20}, {790.5, 600}};
    shell.platform().displays = {
        {"Monitor #1", {{0, 0}, {1440, 900}}, {{0, 25}, {1440, 800}}, 2.0},
        {std::nullopt, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1050}}, 1.0},
    };
  }

  // The caller argument is the label of the calling web view, not a window. Tests pass
  // "second-view" to act as the page hosted in window "second".
  Answer window_call(const std::string& command, Json payload = Json::object(),
                     const std::string& caller = "main") {
    return shell.call(*windows, command, std::move(payload), caller);
  }
  Answer webview_call(const std::string& command, Json payload = Json::object(),
                      const std::string& caller = "main") {
    return shell.call(*webviews, command, std::move(payload), caller);
  }

  // Members are initialised in declaration order, so the shell must stay declared before the two
  // families, which take shell.app() in their initialisers.
  FakeShell shell;
  std::unique_ptr<bridge::CommandFamily> windows = commands::make_window_family(shell.app());
  std::unique_ptr<bridge::CommandFamily> webviews = commands::make_webview_family(shell.app());
};

TEST_F(WindowQueriesTest, GeometryAndMonitorRepliesInPhysicalPixels) {
  // Expected pointer reply: 100.25 × 2 = 200.5 and 50.5 × 2 = 101.0, with no rounding.
  shell.platform().cursor = {100.25, 50.5};
  struct Case {
    std::string command;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"scale_factor", "2.0"},
      // 100.25 × 2 = 200.5 rounds away from zero.
      {"inner_position", R"({"x":201,"y":160})"},
      {"outer_position", R"({"x":201,"y":104})"},
      // The window is one web view: its inner size is the web view's frame, not the content's.
      {"inner_size", R"({"width":1581,"height":1200})"},
      {"outer_size", R"({"width":1600,"height":1256})"},
      {"title", R"("Zelvar")"},
      {"theme", R"("light")"},
      {"current_monitor", kPrimaryMonitor},
      {"primary_monitor", kPrimaryMonitor},
      {"available_monitors", std::string("[") + kPrimaryMonitor + "," + kSecondMonitor + "]"},
      // Scaled by the primary display's factor and not rounded.
      {"cursor_position", R"({"x":200.5,"y":101.0})"},
  };
  // ASSERT_TRUE stops the test at the first command that fails, so the later reply comparisons
  // never run against an error answer.
  for (const auto& c : cases) {
    auto answer = window_call(c.command);
    ASSERT_TRUE(answer.ok()) << c.command << ": " << answer;
    EXPECT_EQ(answer.json, c.reply) << c.command;
  }
}

// Worked values: -0.25 × 2 = -0.5 rounds to -1, and -10.75 × 2 = -21.5 rounds to -22, both away
// from zero rather than toward positive infinity.
TEST_F(WindowQueriesTest, NegativePositionsRoundAwayFromZero) {
  shell.main_window().content = {{-0.25, -10.75}, {800, 600}};
  EXPECT_EQ(window_call("inner_position").json, R"({"x":-1,"y":-22})");
}

TEST_F(WindowQueriesTest, InnerSizeOfAWindowWithoutWebViewIsItsContentSize) {
  auto bare = shell.add_window("bare", "");
  bare.native_window->content = {{0, 0}, {640.5, 480}};
  EXPECT_EQ(window_call("inner_size", {{"label", "bare"}}).json, R"({"width":641,"height":480})");
}

TEST_F(WindowQueriesTest, StateFlagsReadTheirOwnField) {
  struct Case {
    std::string command;
    // A pointer to the WindowState flag that the command is expected to report.
    bool platform::WindowState::*field;
  };
  const std::vector<Case> cases = {
      {"is_fullscreen", &platform::WindowState::fullscreen},
      {"is_minimized", &platform::WindowState::minimized},
      {"is_maximized", &platform::WindowState::maximized},
      {"is_focused", &platform::WindowState::focused},
      {"is_decorated", &platform::WindowState::decorated},
      {"is_resizable", &platform::WindowState::resizable},
      {"is_maximizable", &platform::WindowState::maximizable},
      {"is_minimizable", &platform::WindowState::minimizable},
      {"is_closable", &platform::WindowState::closable},
      {"is_visible", &platform::WindowState::visible},
      {"is_enabled", &platform::WindowState::enabled},
      {"is_always_on_top", &platform::WindowState::always_on_top},
  };
  // Collects every flag under test, so the loop below can reset all of them before each check.
  const std::vector<bool platform::WindowState::*> all_fields = [&] {
    std::vector<bool platform::WindowState::*> out;
    for (const auto& c : cases) out.push_back(c.field);
    return out;
  }();
  // For each value, every flag is set to the opposite and only the tested flag to the value. A
  // command wired to any other listed flag therefore answers the wrong boolean.
  for (const auto& c : cases) {
    for (bool value : {true, false}) {
      // Only the field under test differs from all the others.
      for (auto field : all_fields) shell.main_window().flags.*field = !value;
      shell.main_window().flags.*(c.field) = value;
      EXPECT_EQ(window_call(c.command).json, value ? "true" : "false") << c.command;
    }
  }
}

TEST_F(WindowQueriesTest, ThemeIsDarkOrLight) {
  shell.main_window().appearance = platform::Theme::Dark;
  EXPECT_EQ(window_call("theme").json, R"("dark")");
}

// Empty, null or absent labels each resolve through the caller's web view to its window:
// "second-view" lives in window "second". An explicit label overrides the caller in both
// directions.
TEST_F(WindowQueriesTest, EmptyNullOrAbsentLabelMeansTheCallersOwnWindow) {
  auto second = shell.add_window("second", "second-view");
  second.native_window->title_text = "Second";
  for (const Json& payload : {Json::object(), Json{{"label", nullptr}}, Json{{"label", ""}}}) {
    EXPECT_EQ(window_call("title", payload, "second-view").json, R"("Second")") << payload;
    EXPECT_EQ(window_call("title", payload, "main").json, R"("Zelvar")") << payload;
  }
  EXPECT_EQ(window_call("title", {{"label", "main"}}, "second-view").json, R"("Zelvar")");
  EXPECT_EQ(window_call("title", {{"label", "second"}}, "main").json, R"("Second")");
}

// Labels must match exactly, so a wrong case ("Main") or a trailing space also fails. The final
// check shows that a failed internal_toggle_maximize never reaches maximize or unmaximize.
TEST_F(WindowQueriesTest, ALabelThatNamesNoWindowFailsEveryWindowCommand) {
  const std::vector<std::string> commands = {
      "title",           "scale_factor",   "inner_size",      "is_enabled",
      "current_monitor", "primary_monitor", "available_monitors", "cursor_position",
      "internal_toggle_maximize"};
  for (const auto& command : commands) {
    for (const std::string label : {"nope", "Main", "main "}) {
      auto answer = window_call(command, {{"label", label}});
      ASSERT_FALSE(answer.ok()) << command << " " << label;
      EXPECT_EQ(error_text(answer), "window not found") << command << " " << label;
    }
  }
  // Even with valid coordinates, an unknown label still fails the lookup.
  auto answer = window_call("monitor_from_point", {{"label", "nope"}, {"x", 1}, {"y", 1}});
  EXPECT_EQ(error_text(answer), "window not found");
  EXPECT_EQ(shell.main_window().maximize_calls + shell.main_window().unmaximize_calls, 0);
}

// In the second case the label "nope" names no window, yet the missing-x error is reported, so
// argument parsing runs before the window lookup. A string "1" is refused where an f64 is
// expected.
TEST_F(WindowQueriesTest, ArgumentErrorsComeBeforeTheWindowIsLookedUp) {
  struct Case {
    std::string command;
    Json payload;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"title", {{"label", 5}},
       "invalid args `label` for command `title`: invalid type: integer `5`, expected a string"},
      {"monitor_from_point", {{"label", "nope"}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: command monitor_from_point missing "
       "required key x"},
      {"monitor_from_point", {{"x", 1}, {"y", "1"}},
       "invalid args `y` for command `monitor_from_point`: invalid type: string \"1\", expected f64"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(window_call(c.command, c.payload)), c.error);
}

// Points are logical and are compared with logical display bounds as half-open ranges. 1439.5 is
// inside the primary's [0,1440), while 1440 falls to the second display. Point (1000,950) lies
// below the primary's height of 900 and left of the second's x of 1440, so it gives null. Replies
// are still physical.
TEST_F(WindowQueriesTest, MonitorFromPointComparesLogicalPointsWithDisplayBounds) {
  struct Case {
    double x, y;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {10, 10, kPrimaryMonitor},
      {1439.5, 899.5, kPrimaryMonitor},
      {1440, 0, kSecondMonitor},  // the right edge belongs to the next display
      {2000.25, 1000, kSecondMonitor},
      {1000, 950, "null"},  // below the primary, beside the second
      {-1, 0, "null"},
      {5000, 5000, "null"},
  };
  for (const auto& c : cases) {
    auto answer = window_call("monitor_from_point", {{"x", c.x}, {"y", c.y}});
    ASSERT_TRUE(answer.ok()) << answer;
    EXPECT_EQ(answer.json, c.reply) << c.x << "," << c.y;
  }
}

// The outer rect spans x 1300..2100: 1300..1440 is 140 points on the primary and 1440..2100 is 660
// on the second, so the second wins. A window overlapping no display gives null.
TEST_F(WindowQueriesTest, CurrentMonitorIsTheDisplayHoldingMostOfTheWindow) {
  shell.main_window().outer = {{1300, 0}, {800, 600}};  // 140 points on the primary, 660 beyond
  EXPECT_EQ(window_call("current_monitor").json, kSecondMonitor);
  shell.main_window().outer = {{-5000, -5000}, {800, 600}};
  EXPECT_EQ(window_call("current_monitor").json, "null");
}

// With no displays there is no factor to apply, so the pointer comes back as given. The integer y
// of 4 is serialised as the double 4.0.
TEST_F(WindowQueriesTest, WithoutDisplaysMonitorsAreAbsentAndThePointerIsUnscaled) {
  shell.platform().displays.clear();
  shell.platform().cursor = {3.5, 4};
  EXPECT_EQ(window_call("primary_monitor").json, "null");
  EXPECT_EQ(window_call("available_monitors").json, "[]");
  EXPECT_EQ(window_call("cursor_position").json, R"({"x":3.5,"y":4.0})");
}

// A resizable window alternates between maximize and unmaximize according to its current flag, and
// each toggle answers null.
TEST_F(WindowQueriesTest, ToggleMaximizeFlipsAResizableWindowAndLeavesOthersAlone) {
  auto& window = shell.main_window();
  window.flags.resizable = true;
  window.flags.maximized = false;
  auto answer = window_call("internal_toggle_maximize");
  ASSERT_TRUE(answer.ok()) << answer;
  EXPECT_EQ(answer.json, "null");
  EXPECT_TRUE(window.flags.maximized);
  ASSERT_TRUE(window_call("internal_toggle_maximize").ok());
  EXPECT_FALSE(window.flags.maximized);
  EXPECT_EQ(window.maximize_calls, 1);
  EXPECT_EQ(window.unmaximize_calls, 1);

  // When the window is not resizable, the toggle still answers null but leaves the flag as it was
  // and makes no further platform calls, so both counters stay at 1.
  window.flags.resizable = false;
  for (bool maximized : {false, true}) {
    window.flags.maximized = maximized;
    answer = window_call("internal_toggle_maximize");
    ASSERT_TRUE(answer.ok()) << answer;
    EXPECT_EQ(answer.json, "null");
    EXPECT_EQ(window.flags.maximized, maximized);
  }
  EXPECT_EQ(window.maximize_calls, 1);
  EXPECT_EQ(window.unmaximize_calls, 1);
}

// The label is ignored here. Labels are compared as a set because the reply's order is not
// checked.
TEST_F(WindowQueriesTest, GetAllWindowsListsEveryOpenWindow) {
  shell.add_window("second", "second");
  auto answer = window_call("get_all_windows", {{"label", "ignored"}});
  ASSERT_TRUE(answer.ok()) << answer;
  auto labels = Json::parse(answer.json).get<std::set<std::string>>();
  EXPECT_EQ(labels, (std::set<std::string>{"main", "second"}));
}

// A refused post reports a send failure, and a dropped task reports a receive failure. The
// platform is restored after each check so the next one is isolated.
TEST_F(WindowQueriesTest, MainThreadFailuresPassThrough) {
  shell.platform().set_accepting(false);
  EXPECT_EQ(error_text(window_call("title")), "runtime error: failed to send message to the webview");
  shell.platform().set_accepting(true);

  shell.platform().set_dropping(true);
  EXPECT_EQ(error_text(window_call("title")), "runtime error: failed to receive message from webview");
  shell.platform().set_dropping(false);

  // The window went away between the lookup and the main thread's turn.
  auto native = shell.opened("main").window->detach();
  // The record was found, but its native window is detached before the main-thread task runs. Both
  // window and web view commands then report the receive failure.
  EXPECT_EQ(error_text(window_call("title")), "runtime error: failed to receive message from webview");
  EXPECT_EQ(error_text(webview_call("webview_size")),
            "runtime error: failed to receive message from webview");
}

// A bare CommandCall carrying only a command name is enough to probe handle(). Names outside the
// family's set, including a case variant and the empty string, return false so dispatch can treat
// them as unknown.
TEST_F(WindowQueriesTest, OnlyTheGrantedWindowCommandsAreHandled) {
  for (const std::string name : {"close", "set_title", "toggle_maximize", "start_dragging", "Title", ""}) {
    bridge::CommandCall call;
    call.command = name;
    EXPECT_FALSE(windows->handle(call)) << name;
  }
  EXPECT_EQ(windows->name(), "window");
}

// ---- webview family ------------------------------------------------------------------------

TEST_F(WindowQueriesTest, GetAllWebviewsNamesEachWebViewAndItsWindow) {
  // The fixture has exactly one web view, "main", hosted in window "main".
  auto answer = webview_call("get_all_webviews");
  ASSERT_TRUE(answer.ok()) << answer;
  EXPECT_EQ(answer.json, R"([{"window_label":"main","label":"main"}])");
}

// Web view position 10.25 × 2 = 20.5 rounds to 21, and 20 × 2 = 40. The size uses the same
// doubling, so it matches the main window's inner_size.
TEST_F(WindowQueriesTest, WebviewGeometryUsesTheWindowsScale) {
  EXPECT_EQ(webview_call("webview_position").json, R"({"x":21,"y":40})");
  EXPECT_EQ(webview_call("webview_size").json, R"({"width":1581,"height":1200})");

  auto second = shell.add_window("second", "second-view");
  second.native_window->scale = 1;
  // At scale 1, the width 300.5 rounds to 301. The empty label with caller "second-view" resolves
  // to that caller's own web view.
  second.native_webview->frame_rect = {{0, 0}, {300.5, 200}};
  EXPECT_EQ(webview_call("webview_size", {{"label", "second-view"}}).json,
            R"({"width":301,"height":200})");
  EXPECT_EQ(webview_call("webview_size", {{"label", ""}}, "second-view").json,
            R"({"width":301,"height":200})");
}

// Labels here are looked up among web views only. "second" exists as a window label but is still
// reported as "webview not found".
TEST_F(WindowQueriesTest, WebviewLabelsAreWebViewLabels) {
  shell.add_window("second", "second-view");
  for (const std::string command : {"webview_position", "webview_size"}) {
    // "second" names a window, not a web view.
    for (const std::string label : {"nope", "second"}) {
      auto answer = webview_call(command, {{"label", label}});
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(error_text(answer), "webview not found") << command << " " << label;
    }
  }
}

// Each of these names makes handle() return false, leaving the reply to the dispatcher's
// unknown-command path.
TEST_F(WindowQueriesTest, DevtoolsToggleIsLeftToDispatchAsUnknown) {
  for (const std::string name : {"internal_toggle_devtools", "print", "set_webview_zoom"}) {
    bridge::CommandCall call;
    call.command = name;
    EXPECT_FALSE(webviews->handle(call)) << name;
  }
  EXPECT_EQ(webviews->name(), "webview");
}

}  // namespace
}  // namespace zelvar::events_test
