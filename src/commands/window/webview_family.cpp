/*
 * Serves the "webview" command family: it lists every web view with its window label, and reports
 * one web view's position or size in physical pixels. handle only matches the command name and
 * posts the work to the app's worker pool. The worker reads the native web-view frame and the
 * hosting window's scale factor in one main-thread trip. It then converts the reading off the main
 * thread and answers the call.
 */
#include "commands/window/webview_family.h"

#include "bridge/args.h"
#include "bridge/page_scripts.h"
#include "commands/window/geometry_json.h"
#include "commands/window/main_thread_query.h"
#include "shell/app.h"
#include "shell/physical_units.h"

namespace zelvar::commands {
namespace {

using bridge::CommandCall;

struct WebviewGeometry {
  platform::Rect frame;  // logical, relative to the window's content area, top-left origin
  double scale = 1.0;    // the hosting window's scale factor
};

// Granted "internal_toggle_devtools" is deliberately not handled: this build has no
// developer tools, and dispatch answers the call as an unknown command.
class WebviewFamily final : public bridge::CommandFamily {
 public:
  explicit WebviewFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return "webview"; }
  std::optional<std::string> page_script() const override {
    return bridge::webview_family_script();
  }

  // Returns false for names it does not know, so the caller treats them as not handled; true means
  // the call will be answered later from a worker thread.
  bool handle(CommandCall& call) override {
    using Command = void (*)(shell::App&, const CommandCall&);
    Command command = nullptr;
    if (call.command == "get_all_webviews") {
      command = &get_all_webviews;
    } else if (call.command == "webview_position") {
      command = &webview_position;
    } else if (call.command == "webview_size") {
      command = &webview_size;
    } else {
      return false;
    }
    // The call is captured by value so it outlives this handler; app_ is captured by reference, so
    // the App must outlive every posted task.
    app_.workers().post([&app = app_, command, call] { command(app, call); });
    return true;
  }

 private:
  static void get_all_webviews(shell::App& app, const CommandCall& call) {
    OrderedJson entries = OrderedJson::array();
    // Lists web views in the order app.webviews() yields them; with none the answer is an empty
    // array.
    for (const auto& webview : app.webviews())
      entries.push_back(webview_entry_json(webview->window_label(), webview->label()));
    resolve_ordered(call, entries);
  }

  static Result<WebviewGeometry> read_geometry(shell::App& app, const CommandCall& call) {
    auto label = bridge::optional_arg<std::string>(call, "label");
    if (!label) return std::move(label).take_error();
    auto webview = resolve_webview(app, call, *label);
    if (!webview) return std::move(webview).take_error();

    // The window lookup and both native handles are read in one main-thread trip, so the frame and
    // the scale come from the same moment; a missing native window or web view yields nullopt.
    auto reading = app.run_on_main([&app, webview = *webview]() -> std::optional<WebviewGeometry> {
      auto window = app.window_of(*webview);
      auto* native_window = window ? window->native() : nullptr;
      auto* native_webview = webview->native();
      if (!native_window || !native_webview) return std::nullopt;
      return WebviewGeometry{native_webview->frame(), native_window->scale_factor()};
    });
    if (!reading) return std::move(reading).take_error();
    // A missing native object is reported as kReceiveFailed, the same error as a request the main
    // thread dropped.
    if (!reading.value()) return make_error(std::string(shell::kReceiveFailed));
    return *reading.value();
  }

  static void webview_position(shell::App& app, const CommandCall& call) {
    auto geometry = read_geometry(app, call);
    if (!geometry) return call.reject(geometry.error());
    resolve_ordered(call, pixel_position_json(
                              shell::to_physical(geometry->frame.position, geometry->scale)));
  }

  static void webview_size(shell::App& app, const CommandCall& call) {
    auto geometry = read_geometry(app, call);
    if (!geometry) return call.reject(geometry.error());
    resolve_ordered(call,
                    pixel_size_json(shell::to_physical(geometry->frame.size, geometry->scale)));
  }

  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_webview_family(shell::App& app) {
  return std::make_unique<WebviewFamily>(app);
}

}  // namespace zelvar::commands
