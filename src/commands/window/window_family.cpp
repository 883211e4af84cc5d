/*
 * Serves the "window" command family: a table of read-only queries on one window, plus listing
 * windows, finding the display under a point and toggling maximization. handle maps the command
 * name to either a custom handler or a table entry and posts it to the worker pool. The worker
 * resolves the target window by label. It then runs the reading on the main thread through
 * on_live_window against the live native window, with the platform and the window's record passed
 * alongside. Each result goes back as ordered JSON through resolve_ordered, or as an error string
 * through reject.
 */
#include "commands/window/window_family.h"

#include <array>
#include <utility>

#include "bridge/args.h"
#include "bridge/page_scripts.h"
#include "commands/window/geometry_json.h"
#include "commands/window/main_thread_query.h"
#include "commands/window/monitor_lookup.h"
#include "shell/app.h"
#include "shell/physical_units.h"

namespace zelvar::commands {
namespace {

using bridge::CommandCall;

// What a window query reads on the main thread.
struct LiveWindow {
  // Built fresh for each query inside the main-thread closure in read().
  platform::Platform& platform;
  platform::Window& window;
  shell::WindowRecord& record;
};

using WindowQuery = OrderedJson (*)(const LiveWindow&);

// The content of a window that is a single web view is that web view.
platform::Size inner_size_points(const LiveWindow& live) {
  // With exactly one web view whose native side exists, that web view's frame size is used; with
  // zero or several web views, or a gone native web view, the window's content frame size is used.
  const auto& webviews = live.record.webviews();
  if (webviews.size() == 1) {
    if (auto* webview = webviews.front()->native()) return webview->frame().size;
  }
  return live.window.content_frame().size;
}

OrderedJson optional_monitor(const std::optional<platform::Screen>& screen) {
  // No matching display becomes JSON null rather than an error.
  return screen ? monitor_info_json(*screen) : OrderedJson(nullptr);
}

// The commands that take only "label" and read one value of the window.
constexpr std::array<std::pair<std::string_view, WindowQuery>, 23> kWindowQueries{{
    {"scale_factor", [](const LiveWindow& l) { return OrderedJson(l.window.scale_factor()); }},
    {"inner_position",
     [](const LiveWindow& l) {
       // Each geometry query converts with the window's scale factor, read in the same main-thread
       // trip as the frame.
       return pixel_position_json(
           shell::to_physical(l.window.content_frame().position, l.window.scale_factor()));
     }},
    {"outer_position",
     [](const LiveWindow& l) {
       return pixel_position_json(
           shell::to_physical(l.window.outer_frame().position, l.window.scale_factor()));
     }},
    {"inner_size",
     [](const LiveWindow& l) {
       return pixel_size_json(shell::to_physical(inner_size_points(l), l.window.scale_factor()));
     }},
    {"outer_size",
     [](const LiveWindow& l) {
       return pixel_size_json(
           shell::to_physical(l.window.outer_frame().size, l.window.scale_factor()));
     }},
    {"is_fullscreen", [](const LiveWindow& l) { return OrderedJson(l.window.state().fullscreen); }},
    {"is_minimized", [](const LiveWindow& l) { return OrderedJson(l.window.state().minimized); }},
    {"is_maximized", [](const LiveWindow& l) { return OrderedJson(l.window.state().maximized); }},
    {"is_focused", [](const LiveWindow& l) { return OrderedJson(l.window.state().focused); }},
    {"is_decorated", [](const LiveWindow& l) { return OrderedJson(l.window.state().decorated); }},
    {"is_resizable", [](const LiveWindow& l) { return OrderedJson(l.window.state().resizable); }},
    {"is_maximizable", [](const LiveWindow& l) { return OrderedJson(l.window.state().maximizable); }},
    {"is_minimizable", [](const LiveWindow& l) { return OrderedJson(l.window.state().minimizable); }},
    {"is_closable", [](const LiveWindow& l) { return OrderedJson(l.window.state().closable); }},
    {"is_visible", [](const LiveWindow& l) { return OrderedJson(l.window.state().visible); }},
    {"is_enabled", [](const LiveWindow& l) { return OrderedJson(l.window.state().enabled); }},
    {"is_always_on_top",
     [](const LiveWindow& l) { return OrderedJson(l.window.state().always_on_top); }},
    {"title", [](const LiveWindow& l) { return OrderedJson(l.window.title()); }},
    {"theme",
     [](const LiveWindow& l) {
       // Any theme other than Dark is reported as "light".
       return OrderedJson(l.window.theme() == platform::Theme::Dark ? "dark" : "light");
     }},
    {"current_monitor",
     [](const LiveWindow& l) {
       // The display holding most of the outer frame; a window lying on no display gives null.
       return optional_monitor(monitor_holding(l.platform.screens(), l.window.outer_frame()));
     }},
    {"primary_monitor",
     [](const LiveWindow& l) {
       auto screens = l.platform.screens();
       // The first listed display stands for the primary one; with no displays the reply is null.
       return screens.empty() ? OrderedJson(nullptr) : monitor_info_json(screens.front());
     }},
    {"available_monitors",
     [](const LiveWindow& l) {
       OrderedJson out = OrderedJson::array();
       // Lists every display in platform order; none gives an empty array.
       for (const auto& screen : l.platform.screens()) out.push_back(monitor_info_json(screen));
       return out;
     }},
    {"cursor_position",
     [](const LiveWindow& l) {
       // The pointer is scaled by the first display's factor (1.0 with no displays), not by this
       // window's factor, and the result is not rounded.
       return pointer_position_json(l.platform.cursor_position(),
                                    primary_scale_factor(l.platform.screens()));
     }},
}};

class WindowFamily final : public bridge::CommandFamily {
 public:
  explicit WindowFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return "window"; }
  std::optional<std::string> page_script() const override {
    return bridge::window_family_script();
  }

  // Custom handlers are checked first, and any other name is looked up in kWindowQueries, so
  // exactly one of command and query is set when a task is posted.
  bool handle(CommandCall& call) override {
    using Command = void (*)(shell::App&, const CommandCall&);
    Command command = nullptr;
    WindowQuery query = nullptr;
    if (call.command == "get_all_windows") {
      command = &get_all_windows;
    } else if (call.command == "monitor_from_point") {
      command = &monitor_from_point;
    } else if (call.command == "internal_toggle_maximize") {
      command = &toggle_maximize;
    } else {
      // Linear scan over the table; a name not in it leaves query null and the call is declined.
      for (const auto& [name, fn] : kWindowQueries)
        if (call.command == name) query = fn;
      if (!query) return false;
    }
    // The task copies the call and both function pointers, and picks its path by which pointer is
    // set.
    app_.workers().post([&app = app_, command, query, call] {
      if (command) {
        command(app, call);
      } else {
        read_window(app, call, query);
      }
    });
    return true;
  }

 private:
  static Result<std::shared_ptr<shell::WindowRecord>> target_window(shell::App& app,
                                                                    const CommandCall& call) {
    // An argument error from optional_arg is passed back as it is, before any window lookup.
    auto label = bridge::optional_arg<std::string>(call, "label");
    if (!label) return std::move(label).take_error();
    return resolve_window(app, call, *label);
  }

  static Result<OrderedJson> read(shell::App& app, std::shared_ptr<shell::WindowRecord> window,
                                  WindowQuery query) {
    // on_live_window waits for run_on_main's answer, so capturing app by reference lasts long
    // enough.
    return on_live_window(app, std::move(window),
                          [&app, query](platform::Window& native, shell::WindowRecord& record) {
                            return query(LiveWindow{app.platform(), native, record});
                          });
  }

  static void read_window(shell::App& app, const CommandCall& call, WindowQuery query) {
    auto window = target_window(app, call);
    if (!window) return call.reject(window.error());
    auto value = read(app, std::move(*window), query);
    if (!value) return call.reject(value.error());
    resolve_ordered(call, *value);
  }

  static void get_all_windows(shell::App& app, const CommandCall& call) {
    OrderedJson labels = OrderedJson::array();
    // Labels only, in the order app.windows() yields them.
    for (const auto& window : app.windows()) labels.push_back(window->label());
    resolve_ordered(call, labels);
  }

  static void monitor_from_point(shell::App& app, const CommandCall& call) {
    // Arguments are checked in the order label, x, y, and the first failure rejects; only then is
    // the window resolved.
    auto label = bridge::optional_arg<std::string>(call, "label");
    if (!label) return call.reject(label.error());
    auto x = bridge::required_arg<double>(call, "x");
    if (!x) return call.reject(x.error());
    auto y = bridge::required_arg<double>(call, "y");
    if (!y) return call.reject(y.error());
    auto window = resolve_window(app, call, *label);
    if (!window) return call.reject(window.error());

    auto value = on_live_window(app, std::move(*window),
                                [&app, x = *x, y = *y](platform::Window&, shell::WindowRecord&) {
                                  auto screen = monitor_at_point(app.platform().screens(), x, y);
                                  return optional_monitor(screen);
                                });
    if (!value) return call.reject(value.error());
    resolve_ordered(call, *value);
  }

  // Each step is its own trip to the main thread; the state may change in between.
  static void toggle_maximize(shell::App& app, const CommandCall& call) {
    auto window = target_window(app, call);
    if (!window) return call.reject(window.error());

    // Three separate trips: read resizable, read maximized, then act. A window that cannot be
    // resized is left as it is, and the call still resolves.
    auto resizable = on_live_window(app, *window, [](platform::Window& native, shell::WindowRecord&) {
      return native.state().resizable;
    });
    if (!resizable) return call.reject(resizable.error());
    if (*resizable) {
      auto maximized = on_live_window(app, *window, [](platform::Window& native, shell::WindowRecord&) {
        return native.state().maximized;
      });
      if (!maximized) return call.reject(maximized.error());
      auto toggled = on_live_window(app, *window,
                                    [restore = *maximized](platform::Window& native, shell::WindowRecord&) {
                                      if (restore) {
                                        native.unmaximize();
                                      } else {
                                        native.maximize();
                                      }
                                      // The returned true only gives on_live_window a value type;
                                      // it carries no information.
                                      return true;
                                    });
      if (!toggled) return call.reject(toggled.error());
    }
    // Success answers null whether or not anything was toggled.
    call.resolve(nullptr);
  }

  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_window_family(shell::App& app) {
  return std::make_unique<WindowFamily>(app);
}

}  // namespace zelvar::commands
